/*
 * Tests the static helpers of ProgramBankFile, each on its own inputs and mostly on files in a
 * TempDataFolder. The helpers covered are leading-integer parsing that clamps instead of
 * overflowing, the exact text a bank is written as, how Read sorts a file into missing, damaged,
 * foreign or readable, whole-or-nothing replacement of a file under a simulated full disk, and
 * moving an unreadable bank aside without overwriting an earlier kept copy. No test depends on
 * another, since each builds its own folder or inputs.
 */
#include "tests/core/ProgramFaults.h"
#include "tests/core/ProgramTestSupport.h"

#include "programs/ProgramBankFile.h"

#include <climits>

TEST (ProgramBankFile, LeadingIntegersFollowTheCLibraryRuleWithoutOverflow)
{
    // Worked cases: "  7x" skips the blanks and stops at 'x', giving 7; "3.9" stops at the dot,
    // giving 3; "0x10" stops at 'x', giving 0; twenty nines clamp to INT_MAX rather than wrapping,
    // and the negative form clamps to INT_MIN.
    const std::pair<const char*, int> cases[] = {
        { "12", 12 }, { "  7x", 7 }, { "-3", -3 }, { "+5", 5 }, { "", 0 }, { "abc", 0 },
        { "3.9", 3 }, { "0x10", 0 }, { "2147483647", INT_MAX }, { "99999999999999999999", INT_MAX },
        { "-2147483648", INT_MIN }, { "-99999999999999999999", INT_MIN },
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ (ProgramBankFile::ParseLeadingInt (text), expected) << '"' << text << '"';
}

TEST (ProgramBankFile, WritesTheBankTextForm)
{
    juce::XmlElement root ("Klavex");
    auto* program = root.createNewChildElement ("Program");
    program->setAttribute ("ID", 0);
    program->setAttribute ("Name", "This is Qel Klavex");
    program->setAttribute ("Description", juce::String());
    program->setAttribute ("Favorite", 0);
    program->setAttribute ("ProgramChange", -1);
    auto* entry = program->createNewChildElement ("Parameter");
    entry->setAttribute ("ID", "sld_Overdrive");
    entry->setAttribute ("Name", "Amp Overdrive");
    // The float 0.1f widened to double is not exactly 0.1, so the expected text shows the digits
    // the writer prints for that double rather than a rounded float.
    entry->setAttribute ("Value", (double) 0.1f);
    program->createNewChildElement ("Parameter")->setAttribute ("Value", 0.0);

    // The expected form uses CRLF line ends and a blank line after the declaration. It keeps the
    // empty Description as "" and wraps the Program attributes onto an indented second line, and
    // it writes 0.0 with its decimal point.
    EXPECT_EQ (ProgramBankFile::ToText (root),
               "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n"
               "\r\n"
               "<Klavex>\r\n"
               "  <Program ID=\"0\" Name=\"This is Qel Klavex\" Description=\"\" Favorite=\"0\"\r\n"
               "           ProgramChange=\"-1\">\r\n"
               "    <Parameter ID=\"sld_Overdrive\" Name=\"Amp Overdrive\" Value=\"0.1000000014901161\"/>\r\n"
               "    <Parameter Value=\"0.0\"/>\r\n"
               "  </Program>\r\n"
               "</Klavex>\r\n");
}

TEST (ProgramBankFile, ReadTellsMissingDamagedForeignAndReadableApart)
{
    TempDataFolder data (false);
    const auto file = data.File ("Klavex.programs");
    using S = ProgramBankFile::Status;
    // A file that does not exist is told apart from an empty one, which counts as damaged.
    EXPECT_EQ (ProgramBankFile::Read (file, "Klavex").status, S::missing);

    // Empty, truncated and non-XML text are damaged, and well-formed XML under another root is
    // foreign. The root name is matched without regard to case, and a bank with no programs still
    // reads.
    const std::pair<const char*, S> cases[] = {
        { "", S::damaged },
        { "<Klavex><Program ID='1'>", S::damaged },
        { "not xml at all", S::damaged },
        { "<Other><Program ID='0'/></Other>", S::foreign },
        { "<klavex/>", S::readable },
        { "<?xml version=\"1.0\"?>\n<KLAVEX><Program/></KLAVEX>", S::readable },
    };
    for (const auto& [text, status] : cases)
    {
        ASSERT_TRUE (file.replaceWithText (text));
        const auto document = ProgramBankFile::Read (file, "Klavex");
        EXPECT_EQ (document.status, status) << text;
        // Only a readable file hands back a parsed root; every other status leaves it null.
        EXPECT_EQ (document.root != nullptr, status == S::readable) << text;
    }
}

TEST (ProgramBankFile, AtomicWritesReplaceTheTargetWholeOrNotAtAll)
{
    TempDataFolder data (false);
    const auto target = data.File ("Klavex.programs");
    const std::string first (5000, 'a');
    ASSERT_TRUE (ProgramBankFile::WriteAtomically (target, first.data(), first.size()));
    EXPECT_EQ (target.loadFileAsString().toStdString(), first);
    // After a successful write the folder holds only the target, so no temporary file is left
    // beside it.
    EXPECT_EQ (FileNamesIn (target.getParentDirectory()), juce::StringArray ({ "Klavex.programs" }));

    const std::string second (50000, 'b');
    {
        // The disk "fills up" after 1000 bytes: the stream writes part of its buffer and does
        // not say so.
        const FileSizeLimit full (1000);
        EXPECT_FALSE (ProgramBankFile::WriteAtomically (target, second.data(), second.size()));
        // 3000 bytes also pass the 1000-byte limit, so a write only somewhat over it is caught
        // too, not only a large one.
        EXPECT_FALSE (ProgramBankFile::WriteAtomically (target, second.data(), 3000));
    }
    // Both failed writes leave the first content in place and no partial or temporary file behind.
    EXPECT_EQ (target.loadFileAsString().toStdString(), first);
    EXPECT_EQ (FileNamesIn (target.getParentDirectory()), juce::StringArray ({ "Klavex.programs" }));

    ASSERT_TRUE (ProgramBankFile::WriteAtomically (target, second.data(), second.size()));
    EXPECT_EQ (target.loadFileAsString().toStdString(), second);
    // Writing into a folder that does not exist fails without creating anything.
    EXPECT_FALSE (ProgramBankFile::WriteAtomically (data.File ("missing/Klavex.programs"), "x", 1));
}

TEST (ProgramBankFile, SettingAsideNeverOverwritesAnEarlierCopy)
{
    TempDataFolder data (false);
    const auto bank = data.File ("Klavex.programs");
    for (const char* text : { "first <", "second <", "third <" })
    {
        ASSERT_TRUE (bank.replaceWithText (text));
        ASSERT_TRUE (ProgramBankFile::SetAside (bank));
        // SetAside moves the bank rather than copying it, so the next round writes a fresh file
        // under the same name.
        EXPECT_FALSE (bank.exists());
    }
    // Three rounds must yield three distinct .corrupt files, one per set-aside bank.
    const auto kept = data.File ("").findChildFiles (juce::File::findFiles, false, "*.corrupt");
    juce::StringArray contents;
    for (const auto& f : kept)
        contents.add (f.loadFileAsString());
    // Sorting makes the comparison independent of the order in which the folder lists the kept
    // files.
    contents.sort (false);
    EXPECT_EQ (contents, juce::StringArray ({ "first <", "second <", "third <" }));
    // The first copy takes the plain name with .corrupt appended, so later copies must get other
    // names.
    EXPECT_EQ (data.File ("Klavex.programs.corrupt").loadFileAsString(), "first <");
}
