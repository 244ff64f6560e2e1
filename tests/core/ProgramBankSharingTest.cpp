#include "tests/core/ProgramTestSupport.h"

#include "tests/core/ProgramBankWriter.h"

// Instances that share one data folder: other processes (two copies of the standalone program) or
// other processors in this one (two plug-in instances in a host).

namespace
{
using ProgramBankSharing = ProgramBankFixture;

int IndexNamed (const QelProgramManager& manager, const juce::String& name)
{
    const auto list = manager.GetProgramList();
    int found = -1;
    for (int i = 0; i < list.size(); ++i)
    {
        if (list.getReference (i).Name != name)
            continue;
        if (found >= 0)
            return -2; // listed twice
        found = i;
    }
    return found;
}

// Every ID in the list once.
bool IdsAreUnique (const juce::Array<int>& ids)
{
    auto sorted = ids;
    sorted.sort();
    for (int i = 1; i < sorted.size(); ++i)
        if (sorted[i] == sorted[i - 1])
            return false;
    return true;
}

// Recalls `name` after moving the volume away, and returns the volume the program gave.
float VolumeRecalledByName (KlavexAudioProcessor& processor, const juce::String& name)
{
    const int index = IndexNamed (*processor.getProgramManager(), name);
    if (index < 0)
        return -1.0f;
    SetParameter (processor, Klavex::Volume, 0.999f);
    processor.getProgramManager()->RecallProgramAtIndex (index);
    return processor.getParameters()[Klavex::Volume]->getValue();
}

} // namespace

TEST_F (ProgramBankSharing, TwoProcessesSavingIntoOneFolderLeaveEveryProgramRecallableByName)
{
    const auto folder = Bank().getParentDirectory();
    const auto program = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
    // Both start on a folder without a bank, as two first starts at once.
    juce::ChildProcess writers[2];
    for (int writer = 0; writer < 2; ++writer)
        ASSERT_TRUE (writers[writer].start (juce::StringArray { program, ProgramBankWriterFlag, data.Path(),
                                                                juce::String (writer), juce::String (savesPerWriter) },
                                            0));
    for (int wait = 0; ! (ReadyFile (folder, 0).exists() && ReadyFile (folder, 1).exists()) && wait < 120000; ++wait)
        juce::Thread::sleep (1);
    ASSERT_TRUE (GoFile (folder).create());
    for (auto& writer : writers)
    {
        ASSERT_TRUE (writer.waitForProcessToFinish (180000));
        EXPECT_EQ (writer.getExitCode(), 0u);
    }

    Start();
    EXPECT_EQ (processor->getNumPrograms(), 11 + 2 * savesPerWriter);
    EXPECT_TRUE (IdsAreUnique (ListedIds()));
    for (int writer = 0; writer < 2; ++writer)
    {
        for (int save = 0; save < savesPerWriter; ++save)
        {
            const auto name = WriterProgramName (writer, save);
            EXPECT_NEAR (VolumeRecalledByName (*processor, name), WriterVolume (writer, save), 1.0e-6f) << name;
        }
    }
}

TEST_F (ProgramBankSharing, ANewProgramIsNumberedFromTheBankOnDiskNotFromTheList)
{
    Start();
    KlavexAudioProcessor other (data.Path()); // a second instance on the same folder

    SetParameter (*processor, Klavex::Volume, 0.25f);
    ASSERT_EQ (Manager().SaveProgram ("Mine"), 11);
    SetParameter (other, Klavex::Volume, 0.5f);
    EXPECT_EQ (other.getProgramManager()->SaveProgram ("Theirs"), 12) << "the other instance's list ends at ID 10";

    ASSERT_TRUE (Manager().LoadProgramBankFromFile());
    EXPECT_EQ (ListedIds().getLast(), 12);
    EXPECT_TRUE (IdsAreUnique (ListedIds()));
    EXPECT_FLOAT_EQ (VolumeRecalledByName (*processor, "Mine"), 0.25f);
    EXPECT_FLOAT_EQ (VolumeRecalledByName (*processor, "Theirs"), 0.5f);
}

TEST_F (ProgramBankSharing, ABankWithSharedIdsIsRenumberedOnLoadAndSaved)
{
    // What two instances wrote before numbering came from the file: two programs with ID 12; and
    // IDs that recall could never find by their text.
    StartWithBank (BankWith (
        "<Program ID='12' Name='First twelve'><Parameter ID='sld_Volume' Value='0.1'/></Program>"
        "<Program ID='3' Name='Three'><Parameter ID='sld_Volume' Value='0.2'/></Program>"
        "<Program ID='12' Name='Second twelve'><Parameter ID='sld_Volume' Value='0.3'/></Program>"
        "<Program Name='No ID'><Parameter ID='sld_Volume' Value='0.4'/></Program>"
        "<Program ID='007' Name='Seven'><Parameter ID='sld_Volume' Value='0.5'/></Program>"
        "<Program ID='12' Name='Third twelve'><Parameter ID='sld_Volume' Value='0.6'/></Program>"));

    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 0, 3, 7, 12, 13, 14 }));
    const std::pair<const char*, float> programs[] = { { "First twelve", 0.1f }, { "Three", 0.2f },
                                                       { "Second twelve", 0.3f }, { "No ID", 0.4f },
                                                       { "Seven", 0.5f }, { "Third twelve", 0.6f } };
    for (const auto& [name, volume] : programs)
        EXPECT_FLOAT_EQ (VolumeRecalledByName (*processor, name), volume) << name;
    EXPECT_EQ (processor->getProgramName (3), "First twelve") << "the first program keeps its ID";

    // Saved: a restart lists the same IDs, and the file says them as recall looks for them.
    const auto root = juce::XmlDocument::parse (Bank());
    ASSERT_NE (root, nullptr);
    juce::StringArray idTexts;
    for (auto* program : root->getChildIterator())
        idTexts.add (program->getStringAttribute ("ID"));
    EXPECT_EQ (idTexts, juce::StringArray ({ "12", "3", "13", "0", "7", "14" }));
    Start();
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 0, 3, 7, 12, 13, 14 }));
}
