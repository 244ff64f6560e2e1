#include "tests/core/ProgramFaults.h"
#include "tests/core/ProgramTestSupport.h"

namespace
{
using ProgramBankSafety = ProgramBankFixture;

const char* const goodBackup = "<Klavex><Program ID='0' Name='Yesterday'/></Klavex>";
const char* const foreignBank = "<Presets><Program ID='0' Name='Not ours'/></Presets>";
const char* const damagedBank = "<Klavex><Program ID='0' Name='Cut off";

} // namespace

TEST_F (ProgramBankSafety, AnUnreadableBankIsKeptAsideAtStartUpAndTheBackupSurvives)
{
    const std::string cases[] = { damagedBank, foreignBank, "", std::string ("\0\xff<\x01K", 5) };
    for (const auto& unreadable : cases)
    {
        SCOPED_TRACE (unreadable);
        processor.reset();
        SetAside().deleteFile();
        ASSERT_TRUE (Backup().replaceWithText (goodBackup));
        ASSERT_TRUE (WriteBytes (Bank(), unreadable));

        Start();

        EXPECT_EQ (FileBytes (SetAside()), unreadable);
        EXPECT_EQ (Backup().loadFileAsString(), goodBackup);
        EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());
        EXPECT_EQ (processor->getNumPrograms(), 11);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
    }
}

TEST_F (ProgramBankSafety, EveryUnreadableBankGetsItsOwnKeptCopy)
{
    for (const char* unreadable : { damagedBank, foreignBank })
    {
        processor.reset();
        WriteBank (unreadable);
        Start();
    }
    juce::StringArray kept;
    for (const auto& f : data.File ("").findChildFiles (juce::File::findFiles, false, "*.corrupt"))
        kept.add (f.loadFileAsString());
    kept.sort (false);
    EXPECT_EQ (kept, juce::StringArray ({ damagedBank, foreignBank }));
}

TEST_F (ProgramBankSafety, SavingIntoAForeignBankTouchesNothing)
{
    Start();
    WriteBank (foreignBank);
    const auto backup = FileBytes (Backup());
    const auto listed = ListedIds();

    EXPECT_EQ (Manager().SaveProgram ("Mine"), -1);

    EXPECT_EQ (Bank().loadFileAsString(), foreignBank);
    EXPECT_EQ (FileBytes (Backup()), backup);
    EXPECT_FALSE (SetAside().exists());
    EXPECT_EQ (ListedIds(), listed);
}

TEST_F (ProgramBankSafety, SavingIntoADamagedBankKeepsItAsideAndStartsAFreshOne)
{
    Start();
    WriteBank (damagedBank);
    EXPECT_EQ (Manager().SaveProgram ("Mine"), 0);
    EXPECT_EQ (SetAside().loadFileAsString(), damagedBank);
    ASSERT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getProgramName (0), "Mine");
}

TEST_F (ProgramBankSafety, RenameAndDeleteLeaveAnUnreadableBankAlone)
{
    Start();
    for (const char* unreadable : { damagedBank, foreignBank })
    {
        WriteBank (unreadable);
        processor->changeProgramName (0, "Renamed");
        Manager().DeleteProgram (0);
        EXPECT_EQ (Bank().loadFileAsString(), unreadable);
        EXPECT_FALSE (SetAside().exists());
    }
}

TEST_F (ProgramBankSafety, AFactoryReloadKeepsTheLastGoodBankInTheBackup)
{
    Start();
    ASSERT_EQ (Manager().SaveProgram ("Mine"), 11);
    const auto good = FileBytes (Bank());
    Manager().ReloadFactoryBank();
    ASSERT_EQ (FileBytes (Backup()), good);

    // The bank is damaged behind our back; loading it sets it aside and writes a stand-in bank.
    WriteBank (damagedBank);
    EXPECT_FALSE (Manager().LoadProgramBankFromFile());
    EXPECT_EQ (processor->getProgramName (0), "DEFAULT PROGRAM");
    // The stand-in holds nothing of the user's, so reloading the factory bank keeps the backup...
    Manager().ReloadFactoryBank();
    EXPECT_EQ (FileBytes (Backup()), good);
    EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());

    // ...but a bank with the user's own saves in it is backed up as always.
    WriteBank (damagedBank);
    EXPECT_FALSE (Manager().LoadProgramBankFromFile());
    ASSERT_EQ (Manager().SaveProgram ("New work"), 1);
    const auto newWork = FileBytes (Bank());
    Manager().ReloadFactoryBank();
    EXPECT_EQ (FileBytes (Backup()), newWork);
}

TEST_F (ProgramBankSafety, FailedWritesLeaveBankListAndBackupAsTheyWere)
{
    Start();
    ASSERT_EQ (Manager().SaveProgram ("Mine"), 11);
    const auto bank = FileBytes (Bank());
    const auto backup = FileBytes (Backup());
    const auto names = FileNamesIn (Bank().getParentDirectory());
    {
        const FileSizeLimit full (1000); // smaller than any bank
        EXPECT_EQ (Manager().SaveProgram ("Another"), -1);
        EXPECT_EQ (Manager().SaveProgram ("Mine"), -1);
        processor->changeProgramName (0, "Renamed");
        Manager().DeleteProgram (0);
        Manager().ReloadFactoryBank();
    }
    EXPECT_EQ (FileBytes (Bank()), bank);
    EXPECT_EQ (FileBytes (Backup()), backup);
    EXPECT_EQ (FileNamesIn (Bank().getParentDirectory()), names); // no temporary files left behind
    EXPECT_EQ (processor->getNumPrograms(), 12);
    EXPECT_EQ (processor->getProgramName (0), "This is Qel Klavex");
    EXPECT_EQ (processor->getProgramName (11), "Mine");
}
