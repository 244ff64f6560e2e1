/*
 * Checks that start-up copes with bank and options files that no reader may open, and that a large
 * real bank still fits the read limit. Each Damage pairs a maker that plants one kind of bad file
 * with a check that recognises the same thing after it has been moved to the ".corrupt" name. The
 * first test plants every damage under both file names and starts a processor. It then expects the
 * damaged file set aside, the factory programs and default options in use, and only the bank
 * rewritten. The second test writes a 10,000-program bank and reads it back whole.
 */
#include "tests/core/DamagedInput.h"
#include "tests/core/ProgramTestSupport.h"

#include "core/UntrustedXml.h"
#include "programs/ProgramBankFile.h"
#include "programs/ProgramValues.h"

#include <functional>

#include <sys/stat.h>
#include <unistd.h>

namespace
{
using DamagedFiles = ProgramBankFixture;

// One way a file can be unreadable; make and isKept must describe the same thing, because isKept
// is applied to the ".corrupt" path, not the path make wrote.
struct Damage
{
    const char* name;
    // Returns false when the damage could not be created, which the test turns into a failed
    // assertion rather than a pass that tested nothing.
    std::function<bool (const juce::File&)> make;
    std::function<bool (const juce::File&)> isKept; // recognises what was made, moved elsewhere
};

// Built anew on each call so make and isKept compare identical bytes: 100,000 "<a>" tags opened,
// then 100,000 closed, all inside the root.
std::string DeepText() { return "<?xml version=\"1.0\"?><Klavex>" + Nested (100000).toStdString() + "</Klavex>"; }

const Damage damages[] = {
    { "nested 100,000 deep", [] (const juce::File& f) { return WriteBytes (f, DeepText()); },
      [] (const juce::File& f) { return FileBytes (f) == DeepText(); } },
    { "a link to /dev/zero", [] (const juce::File& f) { return juce::File ("/dev/zero").createSymbolicLink (f, true); },
      [] (const juce::File& f) { return f.getLinkedTarget() == juce::File ("/dev/zero"); } },
    { "a pipe", [] (const juce::File& f) { return ::mkfifo (f.getFullPathName().toRawUTF8(), 0600) == 0; },
      [] (const juce::File& f) {
          // lstat looks at the entry itself without opening it; opening a FIFO for reading would
          // wait for a writer.
          struct stat info {};
          return ::lstat (f.getFullPathName().toRawUTF8(), &info) == 0 && S_ISFIFO (info.st_mode);
      } },
    { "a folder", [] (const juce::File& f) { return f.createDirectory().wasOk() && f.getChildFile ("x").create().wasOk(); },
      [] (const juce::File& f) { return f.getChildFile ("x").existsAsFile(); } },
    { "a sparse file past the size limit",
      [] (const juce::File& f) {
          // truncate grows the empty file to one byte past the limit without writing data, so it
          // is quick to make and its size alone is over maxFileBytes.
          return f.create().wasOk() && ::truncate (f.getFullPathName().toRawUTF8(), UntrustedXml::maxFileBytes + 1) == 0;
      },
      [] (const juce::File& f) { return f.getSize() == UntrustedXml::maxFileBytes + 1; } },
};
} // namespace

TEST_F (DamagedFiles, BanksAndOptionsNoReaderMaySeeAreKeptAsideAtStartUp)
{
    // Each crashed (stack overflow), hung (a pipe waits for a writer) or filled the memory
    // (an endless device) while the processor was built, at every start.
    for (const char* name : { "Klavex.programs", "Klavex.globals" })
    {
        for (const auto& damage : damages)
        {
            SCOPED_TRACE (juce::String (name) + " as " + damage.name);
            // The previous round's processor goes first, so no instance holds or rewrites the
            // files while the next damage is planted.
            processor.reset();
            const auto file = data.File (name);
            const auto kept = data.File (juce::String (name) + ".corrupt");
            // deleteRecursively because an earlier round may have left a folder or a link at
            // either path.
            file.deleteRecursively();
            kept.deleteRecursively();
            ASSERT_TRUE (damage.make (file));

            Start();

            EXPECT_TRUE (damage.isKept (kept));
            // Eleven programs is the count the test expects when the unreadable bank is replaced
            // by the factory one.
            EXPECT_EQ (processor->getNumPrograms(), 11);
            EXPECT_EQ (processor->GetGlobalOption ("MidiChannel", "default"), "default");
            // The factory bank; the options are written only when one changes.
            EXPECT_EQ (file.existsAsFile(), juce::String (name) == "Klavex.programs");
        }
    }
}

TEST_F (DamagedFiles, ABankOfTenThousandProgramsIsWellWithinTheSizeLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "25 MB through the sanitizer take minutes; the size is the same in every build";
#endif
    // Programs as the instrument saves them, with the longest names it lets a user type, full of
    // characters the file must escape.
    Start();
    juce::XmlElement model ("Program");
    model.setAttribute ("ID", 0);
    // Thirty characters that must all be escaped in an attribute, plus "00", so each name grows
    // several times over on disk.
    model.setAttribute ("Name", juce::String::repeatedString ("&<\"", 10) + "00");
    model.setAttribute ("Description", juce::String());
    model.setAttribute ("Favorite", 0);
    model.setAttribute ("ProgramChange", -1);
    // The model takes its parameter entries from the running processor, so every copy below
    // carries the same full set.
    ProgramValues::Store (model, processor->getParameters());
    juce::XmlElement root ("Klavex");
    for (int id = 0; id < 10000; ++id)
    {
        // Each copy is allocated on the heap and handed to root, which owns its children and
        // deletes them.
        auto* program = new juce::XmlElement (model);
        program->setAttribute ("ID", id);
        root.addChildElement (program);
    }
    ASSERT_TRUE (ProgramBankFile::WriteXml (Bank(), root));
    const auto size = Bank().getSize();
    std::cout << "a bank of 10,000 programs takes " << size << " bytes" << std::endl;
    // Demands that twice the size still fits, leaving room for larger values than this bank holds.
    EXPECT_LT (size * 2, UntrustedXml::maxFileBytes);

    // Reading back through ProgramBankFile::Read shows the file passes the reader's own limits,
    // not just that it was written.
    const auto document = ProgramBankFile::Read (Bank(), "Klavex");
    ASSERT_EQ (document.status, ProgramBankFile::Status::readable) << document.problem;
    EXPECT_EQ (document.root->getNumChildElements(), 10000);
}
