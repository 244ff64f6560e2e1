/*
 * Tests how the program manager, reached through ProgramBankFixture, treats a bank file it cannot
 * safely use. The cases are start-up with an unreadable bank, saving into foreign or damaged
 * banks, renames and deletes, factory reloads, writes failing under a file-size limit, permission
 * problems met inside an AsAnotherUser scope, a folder in the bank's place, the notices a start
 * gives, and banks reached through symbolic links. Most tests check the bank, the backup and the
 * set-aside copy as raw bytes, so any rewrite, even an identical-looking one, would show. POSIX
 * chmod sets folder and file permissions, and each test that changes them restores them
 * afterwards.
 */
#include "tests/core/ProgramFaults.h"
#include "tests/core/ProgramTestSupport.h"

#include <functional>

#include <sys/stat.h>

namespace
{
using ProgramBankSafety = ProgramBankFixture;

// A readable bank with one program, used to tell whether the backup was replaced.
const char* const goodBackup = "<Klavex><Program ID='0' Name='Yesterday'/></Klavex>";
// Well-formed XML under another root, so it reads as foreign rather than damaged.
const char* const foreignBank = "<Presets><Program ID='0' Name='Not ours'/></Presets>";
// Cut off inside an attribute, so it does not parse at all.
const char* const damagedBank = "<Klavex><Program ID='0' Name='Cut off";

} // namespace

TEST_F (ProgramBankSafety, AnUnreadableBankIsKeptAsideAtStartUpAndTheBackupSurvives)
{
    // The last case is built with an explicit length of 5 so its embedded NUL byte is kept; built
    // from a plain C string it would stop at that byte.
    const std::string cases[] = { damagedBank, foreignBank, "", std::string ("\0\xff<\x01K", 5) };
    for (const auto& unreadable : cases)
    {
        SCOPED_TRACE (unreadable);
        // Dropping the processor makes the next Start build a new one that reads this round's
        // bank, and deleting the earlier kept copy makes the check see only this round's.
        processor.reset();
        SetAside().deleteFile();
        ASSERT_TRUE (Backup().replaceWithText (goodBackup));
        ASSERT_TRUE (WriteBytes (Bank(), unreadable));

        Start();

        // The unreadable bytes are moved aside unchanged and the backup is left alone. The factory
        // bank of 11 programs is installed, with program 0 selected.
        EXPECT_EQ (FileBytes (SetAside()), unreadable);
        EXPECT_EQ (Backup().loadFileAsString(), goodBackup);
        EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());
        EXPECT_EQ (processor->getNumPrograms(), 11);
        EXPECT_EQ (processor->getCurrentProgram(), 0);
    }
}

// Whatever the start finds in the bank's place, the backup of the user's last good bank is not
// replaced: not by the one-program bank made where the bank was missing, and not by a damaged
// bank that could not be moved aside (here a link into a folder nobody but root may write).
TEST_F (ProgramBankSafety, TheStartNeverPushesTheLastGoodBankOutOfTheBackup)
{
    Start(); // a processor whose program manager the cases start again
    const auto folder = Bank().getParentDirectory();
    // A folder anyone may write lets the other user write there, so only the locked link can stop
    // a case.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0777), 0);
    const auto locked = data.File ("locked/bank.xml");
    ASSERT_TRUE (locked.getParentDirectory().createDirectory());

    struct Case
    {
        const char* name;
        std::function<void()> prepare;
        bool factoryInstalled;
    };
    const Case cases[] = {
        { "a missing bank", [&] { Bank().deleteFile(); }, true },
        { "a damaged bank that cannot be moved aside",
          [&]
          {
              Bank().deleteFile();
              ASSERT_TRUE (WriteBytes (locked, damagedBank));
              // The bank becomes a link to a damaged file in the locked folder.
              ASSERT_TRUE (locked.createSymbolicLink (Bank(), true));
              // With the locked folder unwritable, the damaged target cannot be moved aside from
              // it.
              ASSERT_EQ (::chmod (locked.getParentDirectory().getFullPathName().toRawUTF8(), 0555), 0);
          },
          false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (Backup().replaceWithText (goodBackup));
        c.prepare();
        {
            const AsAnotherUser user;
            Manager().LoadAtStartUp();
        }
        EXPECT_EQ (Backup().loadFileAsString(), goodBackup);
        // When the damaged bank could not be moved aside, no factory bank replaces it and the list
        // stays empty.
        EXPECT_EQ (processor->getNumPrograms(), c.factoryInstalled ? 11 : 0);
    }
    // Write permission is restored so the test can read the file and the temporary folder can be
    // removed.
    ASSERT_EQ (::chmod (locked.getParentDirectory().getFullPathName().toRawUTF8(), 0755), 0);
    EXPECT_EQ (FileBytes (locked), damagedBank) << "left as it was";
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
    // Each start kept its own copy, so neither unreadable bank overwrote the other's.
    EXPECT_EQ (kept, juce::StringArray ({ damagedBank, foreignBank }));
}

TEST_F (ProgramBankSafety, SavingIntoAForeignBankTouchesNothing)
{
    Start();
    WriteBank (foreignBank);
    const auto backup = FileBytes (Backup());
    const auto listed = ListedIds();

    // The save is refused with -1, and the foreign file, the backup and the list are all left
    // exactly as they were.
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
    // A damaged bank is moved aside and a new bank holding only the save is written, so the save
    // gets ID 0.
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
        // Neither a rename nor a delete writes over an unreadable bank or moves it aside.
        EXPECT_EQ (Bank().loadFileAsString(), unreadable);
        EXPECT_FALSE (SetAside().exists());
    }
}

TEST_F (ProgramBankSafety, AFactoryReloadKeepsTheLastGoodBankInTheBackup)
{
    Start();
    // The factory bank holds IDs 0 to 10, so the first user save gets ID 11.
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
        // Both a new name and the name of an existing program fail when the file cannot be written
        // whole.
        EXPECT_EQ (Manager().SaveProgram ("Another"), -1);
        EXPECT_EQ (Manager().SaveProgram ("Mine"), -1);
        processor->changeProgramName (0, "Renamed");
        Manager().DeleteProgram (0);
        Manager().ReloadFactoryBank();
    }
    EXPECT_EQ (FileBytes (Bank()), bank);
    EXPECT_EQ (FileBytes (Backup()), backup);
    EXPECT_EQ (FileNamesIn (Bank().getParentDirectory()), names); // no temporary files left behind
    // The list still shows the 11 factory programs plus Mine, with program 0 unrenamed, so a
    // failed write changes nothing in memory either.
    EXPECT_EQ (processor->getNumPrograms(), 12);
    EXPECT_EQ (processor->getProgramName (0), "This is Qel Klavex");
    EXPECT_EQ (processor->getProgramName (11), "Mine");
}

TEST_F (ProgramBankSafety, ABankWeMayNotReadIsNoDamageAndIsLeftAlone)
{
    Start();
    ASSERT_EQ (Manager().SaveProgram ("Mine"), 11);
    const auto bank = FileBytes (Bank());
    // The folder is anyone's to write, so only the bank's own permission stops the reader.
    ASSERT_EQ (::chmod (Bank().getParentDirectory().getFullPathName().toRawUTF8(), 0777), 0);
    // Mode 0 makes the bank itself unreadable while its folder stays writable.
    ASSERT_EQ (::chmod (Bank().getFullPathName().toRawUTF8(), 0), 0);
    {
        const AsAnotherUser user;
        Manager().LoadAtStartUp();
        // A bank that cannot be read is not taken as damaged, so the save is refused instead of
        // replacing it.
        EXPECT_EQ (Manager().SaveProgram ("Over it"), -1);
    }
    ASSERT_EQ (::chmod (Bank().getFullPathName().toRawUTF8(), 0644), 0);
    EXPECT_EQ (FileBytes (Bank()), bank);
    EXPECT_FALSE (SetAside().exists());
    const auto notice = Manager().TakeNotice();
    // The notice names the denied permission and the bank's path. It does not claim the folder is
    // read-only, since the folder is writable.
    EXPECT_TRUE (notice.contains ("permission denied")) << notice;
    EXPECT_TRUE (notice.contains (Bank().getFullPathName())) << notice;
    EXPECT_FALSE (notice.contains ("read-only")) << notice;
}

TEST_F (ProgramBankSafety, AFolderWhereTheBankBelongsIsKeptAsideAndTheFactoryBankInstalled)
{
    // A folder with a file in it stands where the bank belongs.
    ASSERT_TRUE (Bank().createDirectory());
    ASSERT_TRUE (Bank().getChildFile ("inside.txt").replaceWithText ("kept"));
    Start();

    EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());
    EXPECT_EQ (processor->getNumPrograms(), 11);
    // The whole folder is moved aside with its contents, not emptied or deleted.
    EXPECT_EQ (SetAside().getChildFile ("inside.txt").loadFileAsString(), "kept");
    const auto notices = processor->TakeDataNotices().joinIntoString ("\n");
    EXPECT_TRUE (notices.contains ("was a folder")) << notices;
    EXPECT_TRUE (notices.contains (SetAside().getFullPathName())) << notices;
    EXPECT_TRUE (notices.contains ("factory bank was installed")) << notices;
}

TEST_F (ProgramBankSafety, TheStartSaysWhatItFoundWrong)
{
    struct Case
    {
        const char* name;
        std::string bank;
        const char* told; // empty: nothing to tell
    };
    const Case cases[] = {
        { "a good bank", "<Klavex><Program ID='0' Name='Fine'/></Klavex>", "" },
        { "a bank without programs", "<Klavex><Bank/></Klavex>", "holds no program" },
        { "a damaged bank", damagedBank, "could not be read" },
        { "a foreign bank", foreignBank, "could not be read" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        processor.reset();
        SetAside().deleteFile();
        ASSERT_TRUE (WriteBytes (Bank(), c.bank));
        Start();
        const auto notices = processor->TakeDataNotices();
        // A good bank must give no notice at all.
        if (juce::String (c.told).isEmpty())
        {
            EXPECT_TRUE (notices.isEmpty()) << notices.joinIntoString ("\n");
            continue;
        }
        // Each faulty bank gives exactly one notice.
        ASSERT_EQ (notices.size(), 1);
        EXPECT_TRUE (notices[0].contains (c.told)) << notices[0];
        // Where a copy was set aside, the notice must say where it went.
        if (SetAside().exists())
        {
            EXPECT_TRUE (notices[0].contains (SetAside().getFullPathName())) << notices[0];
        }
        // Taking the notices empties them, so a second call returns nothing.
        EXPECT_TRUE (processor->TakeDataNotices().isEmpty()) << "told once";
    }

    // A folder we may not write in: whatever is saved is lost, and the user must know before.
    const auto folder = Bank().getParentDirectory();
    // With the bank's folder unwritable, the start must warn that saves would be lost.
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0555), 0);
    {
        const AsAnotherUser user;
        Manager().LoadAtStartUp();
    }
    ASSERT_EQ (::chmod (folder.getFullPathName().toRawUTF8(), 0755), 0);
    const auto notice = Manager().TakeNotice();
    EXPECT_TRUE (notice.contains ("read-only")) << notice;
    EXPECT_TRUE (notice.contains (folder.getFullPathName())) << notice;
}

TEST_F (ProgramBankSafety, ALinkedBankIsWrittenThroughTheLinkAndKeptAsideBesideItsFile)
{
    const auto elsewhere = data.File ("shared/bank.xml");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText (BankWith ("<Program ID='0' Name='Shared'/>")));
    ASSERT_TRUE (elsewhere.createSymbolicLink (Bank(), true));
    Start();
    // The shared bank's program holds ID 0, so the new save gets ID 1.
    ASSERT_EQ (Manager().SaveProgram ("Mine"), 1);
    // Saving writes through the link and leaves the link in place rather than replacing it with a
    // plain file.
    EXPECT_TRUE (Bank().isSymbolicLink());
    EXPECT_TRUE (elsewhere.loadFileAsString().contains ("Mine"));

    // Damaged behind our back: the linked file is kept aside beside itself, the link stays and
    // the new bank is written through it.
    ASSERT_TRUE (elsewhere.replaceWithText (damagedBank));
    Start();
    EXPECT_TRUE (Bank().isSymbolicLink());
    // The factory bank is written into the linked file, and the link itself stays.
    EXPECT_EQ (FileBytes (elsewhere), FactoryBankBytes());
    // The kept copy sits beside the linked file, not beside the link in the data folder.
    EXPECT_EQ (elsewhere.getSiblingFile ("bank.xml.corrupt").loadFileAsString(), damagedBank);
}
