/*
 * Tests exporting and importing programs between two data folders. The fixture saves a program
 * through the manager; ProgramFile::ProgramDocument or BankDocument wraps the copied element and
 * Write puts it on disk. ProgramFile::Read returns contents with programs, isBank and a problem
 * text, and a second processor on the other folder takes them in with AddPrograms or ReplaceBank.
 * Values are compared bit for bit across the whole parameter list. Other tests cover refused
 * files, later format versions, UniqueName numbering, a bank left untouched when it cannot be
 * read, and favourites written into the bank.
 */
#include "tests/core/DamagedProgramFiles.h"
#include "tests/core/ProgramTestSupport.h"

#include "programs/ProgramFile.h"

#include <cstring>

// Program files: a program or a bank exported from one data folder and imported into another,
// damaged files refused with their reason, names that collide, and favourites kept in the bank.
namespace
{
// Values come in parameter order, so two vectors from different processors line up index by index.
std::vector<float> AllValues (KlavexAudioProcessor& p)
{
    std::vector<float> values;
    for (auto* parameter : p.getParameters())
        values.push_back (parameter->getValue());
    return values;
}

// Bit for bit: a float that prints alike may still differ.
bool SameBits (const std::vector<float>& a, const std::vector<float>& b)
{
    // Sizes are checked first so memcmp never reads past the shorter vector. Being a byte compare,
    // it tells 0.0 from -0.0.
    return a.size() == b.size() && std::memcmp (a.data(), b.data(), a.size() * sizeof (float)) == 0;
}

// `other` is the destination folder for imports; Exported places files in the source fixture's own
// folder.
struct ProgramFiles : ProgramBankFixture
{
    TempDataFolder other;
    juce::File Exported (const juce::String& name) const { return data.File (name); }

    // A program of the user's: a factory program with odd values that no decimal text rounds to.
    int SaveOddProgram (const juce::String& name)
    {
        // Starting from program 5 means every value not set below is that factory program's value.
        processor->setCurrentProgram (5);
        SetParameter (*processor, Klavex::DelayTime, 0.123456789f);
        SetParameter (*processor, Klavex::ReverbDecay, 1.0f / 3.0f);
        SetParameter (*processor, Klavex::PickupFeedback, 0.7071067f);
        // Returns the saved program's index, or a negative number on failure, which the callers
        // assert against.
        return Manager().SaveProgram (name);
    }

    bool ExportProgram (int index, const juce::File& file) const
    {
        const auto element = Manager().CopyProgramElement (index);
        // A failed copy returns false before anything is dereferenced.
        return element != nullptr && ProgramFile::Write (file, *ProgramFile::ProgramDocument (*element));
    }
};
} // namespace

TEST_F (ProgramFiles, ExportedProgramImportsIntoAFreshFolderWithTheSameValuesBitForBit)
{
    Start();
    const int saved = SaveOddProgram ("Funky");
    ASSERT_GE (saved, 0);
    processor->setCurrentProgram (saved);
    const auto original = AllValues (*processor);
    ASSERT_TRUE (ExportProgram (saved, Exported ("Funky.klavex")));

    const auto text = Exported ("Funky.klavex").loadFileAsString();
    EXPECT_TRUE (text.contains ("<KlavexProgram FormatVersion=\"1\">")) << text;

    KlavexAudioProcessor fresh (other.Path());
    // Moving DelayTime away first means a matching value afterwards can only come from the recall.
    SetParameter (fresh, Klavex::DelayTime, 0.9f);
    const auto contents = ProgramFile::Read (Exported ("Funky.klavex"));
    ASSERT_TRUE (contents.Readable()) << contents.problem;
    ASSERT_EQ (contents.programs.size(), 1);
    const int index = fresh.getProgramManager()->AddPrograms (contents.programs);
    ASSERT_GE (index, 0);
    EXPECT_EQ (fresh.getProgramName (index), "Funky");
    fresh.setCurrentProgram (index);
    EXPECT_TRUE (SameBits (AllValues (fresh), original));
    // A freshly imported and recalled program must not count as changed.
    EXPECT_FALSE (fresh.getProgramManager()->IsProgramChanged (index));

    // The imported program is part of the bank file: a later start finds it with the same values.
    KlavexAudioProcessor again (other.Path());
    again.setCurrentProgram (again.getProgramManager()->FindProgramNamed ("Funky"));
    EXPECT_TRUE (SameBits (AllValues (again), original));
}

TEST_F (ProgramFiles, ExportedBankReplacesAnotherFoldersBankKeepingItsOwnAsBackup)
{
    Start();
    ASSERT_GE (SaveOddProgram ("Funky"), 0);
    ASSERT_TRUE (Manager().SetFavourite (2, true));
    const auto bank = Manager().CopyBank();
    ASSERT_NE (bank, nullptr);
    ASSERT_TRUE (ProgramFile::Write (Exported ("All.klavexbank"), *ProgramFile::BankDocument (*bank)));
    const auto names = processor->getProgramManager()->GetProgramList();

    KlavexAudioProcessor fresh (other.Path());
    // The destination bank is read before the replace so the backup can be compared with it byte
    // for byte.
    const auto theirBank = FileBytes (other.File ("Klavex.programs"));
    const auto contents = ProgramFile::Read (Exported ("All.klavexbank"));
    ASSERT_TRUE (contents.Readable()) << contents.problem;
    EXPECT_TRUE (contents.isBank);
    ASSERT_TRUE (fresh.getProgramManager()->ReplaceBank (contents.programs));
    EXPECT_EQ (FileBytes (other.File ("Klavex.programs.bak")), theirBank);

    const auto list = fresh.getProgramManager()->GetProgramList();
    ASSERT_EQ (list.size(), names.size());
    for (int i = 0; i < list.size(); ++i)
    {
        EXPECT_EQ (list[i].Name, names[i].Name);
        EXPECT_EQ (list[i].Favorite, names[i].Favorite) << "a restored bank keeps its favourites";
        // Programs are compared by index, so the replace must also keep the order of the exported
        // bank.
        processor->setCurrentProgram (i);
        fresh.setCurrentProgram (i);
        EXPECT_TRUE (SameBits (AllValues (fresh), AllValues (*processor))) << list[i].Name;
    }

    // The bank file itself (and its backup) reads as a bank too.
    const auto plain = ProgramFile::Read (Bank());
    ASSERT_TRUE (plain.Readable()) << plain.problem;
    EXPECT_EQ (plain.programs.size(), names.size());
}

TEST_F (ProgramFiles, DamagedFilesAreRefusedWithTheirReason)
{
    // Each case writes its file, reads it and deletes it again, so no case sees another's file.
    // The reason must name the problem without the folder path.
    for (const auto& c : DamagedProgramFiles::Cases())
    {
        SCOPED_TRACE (c.name);
        const auto file = data.File (juce::String (c.name) + ".klavex");
        ASSERT_TRUE (c.write (file));
        const auto contents = ProgramFile::Read (file);
        EXPECT_FALSE (contents.Readable());
        EXPECT_TRUE (contents.problem.contains (c.reason)) << contents.problem;
        EXPECT_FALSE (contents.problem.contains (data.Path())) << "the user picked the file: the reason is enough";
        EXPECT_TRUE (contents.programs.isEmpty());
        file.deleteRecursively();
    }
}

// A later version's file: what this version does not know is left out; the program loads.
TEST_F (ProgramFiles, LaterFormatVersionLoadsWhatItKnows)
{
    using namespace DamagedProgramFiles;
    const auto file = data.File ("Later.klavex");
    // Leading, trailing and embedded white space in the name becomes "Later One". Unknown
    // attributes (Colour, Curve), the unknown parameter and the Macro element are all dropped,
    // leaving one child. The Value text is trimmed to "0.25".
    ASSERT_TRUE (file.replaceWithText (ProgramFileText (
        "<Program ID=\"9\" Name=\"  Later\nOne \" Colour=\"blue\" Favorite=\"1\" ProgramChange=\"12\">"
        "<Parameter ID=\"sld_DelayTime\" Name=\"Delay Time\" Value=\" 0.25 \" Curve=\"log\"/>"
        "<Parameter ID=\"sld_Shimmer\" Name=\"Shimmer\" Value=\"7\"/>"
        "<Macro Target=\"sld_DelayTime\"/>"
        "</Program>",
        "FormatVersion=\"7\" Author=\"someone\"")));
    const auto contents = ::ProgramFile::Read (file);
    ASSERT_TRUE (contents.Readable()) << contents.problem;
    ASSERT_EQ (contents.programs.size(), 1);
    const auto& program = *contents.programs.getFirst();
    EXPECT_EQ (program.getStringAttribute ("Name"), "Later One");
    EXPECT_EQ (program.getIntAttribute ("ProgramChange"), 12);
    EXPECT_FALSE (program.hasAttribute ("Colour"));
    ASSERT_EQ (program.getNumChildElements(), 1);
    EXPECT_EQ (program.getChildElement (0)->getStringAttribute ("Value"), "0.25");
    EXPECT_FALSE (program.getChildElement (0)->hasAttribute ("Curve"));
}

TEST_F (ProgramFiles, CollidingNamesGetTheNextFreeNumber)
{
    struct Case
    {
        const char* name;
        juce::StringArray taken;
        const char* expected;
    };
    // Numbering starts at 2 and skips taken numbers. A trailing number is continued ("Funky 2"
    // gives "Funky 3"), but "02" and a bare "7" get a suffix of their own. Comparison is
    // case-sensitive, so "funky" does not collide with "Funky".
    const Case cases[] = {
        { "Funky", {}, "Funky" },
        { "Funky", { "Funky" }, "Funky 2" },
        { "Funky", { "Funky", "Funky 2", "Funky 3" }, "Funky 4" },
        { "Funky 2", { "Funky", "Funky 2" }, "Funky 3" },
        { "Funky 02", { "Funky 02" }, "Funky 02 2" },
        { "7", { "7" }, "7 2" },
        { "funky", { "Funky" }, "funky" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (ProgramFile::UniqueName (c.name, c.taken), c.expected) << c.name;

    // Imported twice, and two alike in one file: every copy gets a name of its own and a new ID.
    Start();
    const auto file = data.File ("Two.klavexbank");
    using namespace DamagedProgramFiles;
    const auto entry = Entry ("sld_Volume", "0.5");
    // The same two programs imported twice gives four copies; each needs its own name and ID.
    ASSERT_TRUE (file.replaceWithText ("<KlavexBank FormatVersion=\"1\">" + Program ("", entry) + Program ("", entry) + "</KlavexBank>"));
    const auto before = Manager().GetProgramList().size();
    for (int round = 0; round < 2; ++round)
        ASSERT_GE (Manager().AddPrograms (::ProgramFile::Read (file).programs), 0);
    const auto list = Manager().GetProgramList();
    ASSERT_EQ (list.size(), before + 4);
    juce::StringArray added;
    juce::Array<int> ids;
    for (int i = before; i < list.size(); ++i)
    {
        added.add (list[i].Name);
        ids.addIfNotAlreadyThere (list[i].ID);
    }
    EXPECT_EQ (added, juce::StringArray ({ "Funky", "Funky 2", "Funky 3", "Funky 4" }));
    EXPECT_EQ (ids.size(), 4);
    // New IDs continue above the last program that was there before the imports.
    EXPECT_GT (ids.getFirst(), list[before - 1].ID);
}

TEST_F (ProgramFiles, AnImportNeverWritesOverABankItCannotRead)
{
    Start();
    const auto file = data.File ("One.klavex");
    using namespace DamagedProgramFiles;
    ASSERT_TRUE (file.replaceWithText (ProgramFileText (Program ("", Entry ("sld_Volume", "0.5")))));
    const auto contents = ::ProgramFile::Read (file);
    ASSERT_TRUE (contents.Readable());
    // A bank that parses but has another root tag must be left exactly as it is.
    WriteBank ("<?xml version=\"1.0\"?><SomethingElse/>");
    EXPECT_EQ (Manager().AddPrograms (contents.programs), -1);
    EXPECT_FALSE (Manager().ReplaceBank (contents.programs));
    EXPECT_EQ (FileBytes (Bank()), "<?xml version=\"1.0\"?><SomethingElse/>");
}

// Favourites live in the bank's "Favorite" attribute, which every reader of the bank takes for a
// mark only: the bank reads back with every program, ID, name and value as before, and the file
// differs from the factory bank in those attributes alone.
TEST_F (ProgramFiles, BankWrittenWithFavouritesReadsUnchanged)
{
    Start();
    const auto before = Manager().GetProgramList();
    std::vector<std::vector<float>> sounds;
    for (int i = 0; i < before.size(); ++i)
    {
        processor->setCurrentProgram (i);
        sounds.push_back (AllValues (*processor));
    }
    ASSERT_TRUE (Manager().SetFavourite (1, true));
    ASSERT_TRUE (Manager().SetFavourite (4, true));
    ASSERT_TRUE (Manager().SetFavourite (9, true));
    // Setting 4 and then clearing it leaves only 1 and 9 marked. An index equal to the list size
    // is outside it and returns false.
    ASSERT_TRUE (Manager().SetFavourite (4, false));
    EXPECT_FALSE (Manager().SetFavourite (before.size(), true));

    auto text = juce::String::fromUTF8 (FileBytes (Bank()).c_str());
    // Turning every mark back to "0" must reproduce the factory bytes, so the marks are the only
    // difference.
    EXPECT_EQ (text.replace ("Favorite=\"1\"", "Favorite=\"0\""), juce::String::fromUTF8 (FactoryBankBytes().c_str()));

    // Destroying the processor and starting again reads the bank back from disk.
    processor.reset();
    Start();
    const auto after = Manager().GetProgramList();
    ASSERT_EQ (after.size(), before.size());
    for (int i = 0; i < after.size(); ++i)
    {
        SCOPED_TRACE (before[i].Name);
        EXPECT_EQ (after[i].ID, before[i].ID);
        EXPECT_EQ (after[i].Name, before[i].Name);
        EXPECT_EQ (after[i].Description, before[i].Description);
        EXPECT_EQ (after[i].ProgramChange, before[i].ProgramChange);
        EXPECT_EQ (after[i].Favorite, i == 1 || i == 9);
        processor->setCurrentProgram (i);
        EXPECT_TRUE (SameBits (AllValues (*processor), sounds[(size_t) i]));
    }
}
