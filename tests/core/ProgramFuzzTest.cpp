#include "tests/core/DamagedInput.h"
#include "tests/core/ProgramTestSupport.h"

#include "programs/ProgramBankFile.h"

#include <cmath>
#include <cstring>
#include <random>

namespace
{
struct ProgramFuzz : ProgramBankFixture
{
    std::mt19937 random { 20261213 };

    juce::Array<juce::File> KeptFiles() const
    {
        return data.File ("").findChildFiles (juce::File::findFiles, false, "*.corrupt");
    }
};
} // namespace

TEST_F (ProgramFuzz, DamagedBanksNeverCrashAndNeverLoseABank)
{
    Start();
    ASSERT_EQ (Manager().SaveProgram ("User work"), 11);
    const auto userBank = FileBytes (Bank());
    const juce::String previous = "<Klavex><Program ID='0' Name='Previous generation'/></Klavex>";

    int keptAside = 0, stillReadable = 0;
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        const auto damaged = Corrupt (userBank, random);
        for (auto& f : KeptFiles())
            f.deleteFile();
        ASSERT_TRUE (Backup().replaceWithText (previous));
        ASSERT_TRUE (WriteBytes (Bank(), damaged));

        // Every tenth round is a real start-up; the others take the same path on a running
        // processor, as the editor's factory reload and program selection do.
        if (round % 10 == 0)
        {
            processor.reset();
            Start();
        }
        else if (! Manager().LoadProgramBankFromFile())
        {
            Manager().ReloadFactoryBank();
            processor->setCurrentProgram (0);
        }
        ExpectSaneParameters();

        // The damaged bank is either still in place (it was readable) or kept aside, byte for
        // byte; the backup of the bank before it is untouched.
        const auto kept = KeptFiles();
        if (kept.isEmpty())
        {
            // Readable, it stays as it was, but for programs that shared an ID: those are
            // renumbered and the bank saved at once.
            ++stillReadable;
            auto expected = damaged;
            if (auto root = juce::XmlDocument::parse (juce::String::fromUTF8 (damaged.data(), (int) damaged.size()));
                root != nullptr && ProgramBankFile::RenumberDuplicateIds (*root))
                expected = ProgramBankFile::ToText (*root).toStdString();
            EXPECT_EQ (FileBytes (Bank()), expected);
        }
        else
        {
            ++keptAside;
            ASSERT_EQ (kept.size(), 1);
            EXPECT_EQ (FileBytes (kept[0]), damaged);
            EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());
        }
        EXPECT_EQ (Backup().loadFileAsString(), previous);

        // Whatever loaded, the bank operations keep working on it (every few rounds only: each
        // write waits for the disk).
        for (int i = 0; i < processor->getNumPrograms(); i += 4)
            processor->setCurrentProgram (i);
        ExpectSaneParameters();
        if (round % 5 != 0)
            continue;
        const auto beforeSave = FileBytes (Bank());
        if (Manager().SaveProgram ("Fuzz") >= 0)
        {
            EXPECT_EQ (FileBytes (Backup()), beforeSave);
            EXPECT_EQ (ProgramBankFile::Read (Bank(), "Klavex").status, ProgramBankFile::Status::readable);
        }
        processor->changeProgramName (processor->getNumPrograms() - 1, "Renamed");
        Manager().DeleteProgram (0);
        EXPECT_GE (processor->getNumPrograms(), 1);
    }
    // The damage must have reached both outcomes often, or the rounds tested little.
    EXPECT_GT (keptAside, 100);
    EXPECT_GT (stillReadable, 30);
}

TEST_F (ProgramFuzz, DamagedStateBlobsNeverCrashAndNeverTouchTheBank)
{
    Start();
    processor->setCurrentProgram (3);
    juce::MemoryBlock stateBlock;
    processor->getStateInformation (stateBlock);
    const std::string state ((const char*) stateBlock.getData(), stateBlock.getSize());
    const auto bank = FileBytes (Bank());
    const auto backup = FileBytes (Backup());

    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto blob = Damaged (state, random);
        if (round % 2 == 0 && blob.size() >= 8)
        {
            // Half of the blobs get a length field that agrees with their new size, so that the
            // damage reaches the parser instead of being cut off by the length.
            const auto length = juce::ByteOrder::swapIfBigEndian ((juce::uint32) blob.size() - 9);
            std::memcpy (&blob[4], &length, 4);
        }
        processor->setStateInformation (blob.data(), (int) blob.size());
        ExpectSaneParameters();
        EXPECT_LT (processor->getCurrentProgram(), processor->getNumPrograms());
    }
    EXPECT_EQ (FileBytes (Bank()), bank);
    EXPECT_EQ (FileBytes (Backup()), backup);
}
