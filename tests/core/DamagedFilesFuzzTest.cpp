#include "tests/core/DamagedInput.h"
#include "tests/core/ProgramTestSupport.h"

#include "core/UntrustedXml.h"
#include "engine/TuningFile.h"
#include "standalone/SettingsFile.h"

#include <cmath>
#include <cstring>
#include <random>

#include <sys/stat.h>
#include <unistd.h>

// Every file the instrument reads from outside, damaged as disks, other programs and people
// damage files (cut short, bits flipped, values blown up, nested deep, made huge, replaced by a
// device, a pipe or a folder), fed to the processor and to the standalone's settings code: none
// may crash, hang or lose what the user made.

namespace
{
// Replaces `file` with something that is not a regular file, or with a sparse file past the size
// limit. Returns a word for the trace.
const char* MakeIrregular (const juce::File& file, std::mt19937& random)
{
    file.deleteRecursively();
    const auto path = file.getFullPathName();
    switch (random() % 4)
    {
        case 0:
            juce::File ("/dev/zero").createSymbolicLink (file, true);
            return "a link to /dev/zero";
        case 1:
            ::mkfifo (path.toRawUTF8(), 0600);
            return "a pipe";
        case 2:
            file.createDirectory();
            return "a folder";
        default:
            file.create();
            if (::truncate (path.toRawUTF8(), UntrustedXml::maxFileBytes + 1 + (off_t) (random() % 1000)) != 0)
                ADD_FAILURE() << "cannot make " << path;
            return "a sparse file past the size limit";
    }
}

bool IsKeptAside (const juce::File& file)
{
    for (const auto& kept : file.getParentDirectory().findChildFiles (juce::File::findFilesAndDirectories, false,
                                                                      file.getFileName() + ".corrupt*"))
        if (kept.exists() || kept.isSymbolicLink())
            return true;
    return false;
}

struct DamagedFilesFuzz : ProgramBankFixture
{
    std::mt19937 random { 20261214 };

    void ExpectSaneProcessor() const
    {
        ExpectSaneParameters();
        ASSERT_LT (processor->getCurrentProgram(), std::max (1, processor->getNumPrograms()));
        // A few notes through the whole chain: the sound must stay finite.
        processor->prepareToPlay (44100.0, 256);
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 100), 0);
        midi.addEvent (juce::MidiMessage::noteOn (1, 96, (juce::uint8) 100), 10);
        for (int block = 0; block < 4; ++block)
        {
            processor->processBlock (buffer, midi);
            midi.clear();
            for (int c = 0; c < 2; ++c)
                for (int n = 0; n < buffer.getNumSamples(); ++n)
                    ASSERT_TRUE (std::isfinite (buffer.getSample (c, n)));
        }
    }

    void RemoveKeptFiles() const
    {
        for (auto& kept : data.File ("").findChildFiles (juce::File::findFilesAndDirectories, false, "*.corrupt*"))
            kept.deleteRecursively();
    }
};
} // namespace

TEST_F (DamagedFilesFuzz, BanksAndOptionsAtStartUp)
{
    Start();
    ASSERT_EQ (Manager().SaveProgram ("User work"), 11);
    processor->SetGlobalOption ("MidiChannel", "3");
    processor.reset();
    const auto bank = FileBytes (Bank());
    const auto options = FileBytes (data.File ("Klavex.globals"));
    ASSERT_FALSE (options.empty());

    for (int round = 0; round < 24; ++round)
    {
        const auto file = round % 2 == 0 ? Bank() : data.File ("Klavex.globals");
        const auto& original = round % 2 == 0 ? bank : options;
        RemoveKeptFiles();
        ASSERT_TRUE (WriteBytes (Bank(), bank));
        ASSERT_TRUE (WriteBytes (data.File ("Klavex.globals"), options));
        std::string damaged;
        const char* kind = "damaged bytes";
        if (round % 3 == 0)
            kind = MakeIrregular (file, random);
        else
            ASSERT_TRUE (WriteBytes (file, damaged = Damaged (original, random)));
        SCOPED_TRACE (file.getFileName() + " round " + juce::String (round) + ": " + kind);

        Start();
        ExpectSaneProcessor();
        // What the reader refused is kept aside as it was; a bank it read stays in place.
        const bool kept = IsKeptAside (file);
        if (damaged.empty())
        {
            EXPECT_TRUE (kept) << "a file that is no regular file was used";
        }
        else if (kept)
        {
            EXPECT_EQ (FileBytes (file.getSiblingFile (file.getFileName() + ".corrupt")), damaged);
        }
        else if (file == Bank())
        {
            EXPECT_EQ (FileBytes (Bank()), damaged);
        }
        processor.reset();
    }
}

TEST_F (DamagedFilesFuzz, StandaloneSettings)
{
    using namespace QelStandalone;
    Start();
    processor->setCurrentProgram (3);
    juce::MemoryBlock stateBlock;
    processor->getStateInformation (stateBlock);
    const std::string state ((const char*) stateBlock.getData(), stateBlock.getSize());

    // The settings file as the standalone writes it, the state blob inside.
    const auto settingsFile = data.File ("Klavex.settings");
    {
        auto options = SettingsFile::MakeOptions ("Klavex");
        juce::PropertiesFile settings (settingsFile, options);
        settings.setValue (SettingsFile::stateKey, stateBlock.toBase64Encoding());
        settings.setValue ("audioSetup", "<DEVICESETUP deviceType=\"ALSA\"/>");
        ASSERT_TRUE (settings.save());
    }
    const auto settingsText = FileBytes (settingsFile);

    for (int round = 0; round < 150; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        // The settings file, damaged, a blob in it damaged, or not a file at all; what the
        // settings code lets through goes the way the standalone takes it.
        RemoveKeptFiles();
        const char* kind = "damaged bytes";
        std::string damaged;
        if (round % 10 == 0)
            kind = MakeIrregular (settingsFile, random);
        else if (round % 3 == 0)
        {
            kind = "damaged state blob";
            const auto start = settingsText.find ("val=\"", settingsText.find (SettingsFile::stateKey)) + 5;
            const auto end = settingsText.find ('"', start);
            auto text = Corrupt (settingsText.substr (start, end - start), random);
            for (auto& c : text)
                if (c == '"' || c == '<' || c == '&')
                    c = '-';
            damaged = settingsText.substr (0, start) + text + settingsText.substr (end);
            ASSERT_TRUE (WriteBytes (settingsFile, damaged));
        }
        else
            ASSERT_TRUE (WriteBytes (settingsFile, damaged = Damaged (settingsText, random)));
        SCOPED_TRACE (kind);

        if (SettingsFile::SetAsideIfUnreadable (settingsFile))
        {
            EXPECT_FALSE (settingsFile.exists() || settingsFile.isSymbolicLink());
            if (! damaged.empty())
            {
                EXPECT_EQ (FileBytes (data.File ("Klavex.settings.corrupt")), damaged);
            }
            continue;
        }
        ASSERT_FALSE (damaged.empty()) << "a file that is no regular file was let through";
        juce::PropertiesFile settings (settingsFile, SettingsFile::MakeOptions ("Klavex"));
        juce::MemoryBlock restored;
        if (SettingsFile::DecodeBlob (settings.getValue (SettingsFile::stateKey), restored) && restored.getSize() > 0)
            processor->setStateInformation (restored.getData(), (int) restored.getSize());
        UntrustedXml::Parse (settings.getValue ("audioSetup"));
    }
    ExpectSaneProcessor();
}

TEST_F (DamagedFilesFuzz, TuningTables)
{
    // Damaged tables straight to the reader: any it accepts must make strings that play. Sizing
    // strings from a table costs nothing; measuring one (the processor's answer to a refused
    // table) takes a while, so only a few processors start on one below.
    TempDataFolder tables;
    const auto path = tables.File ("VoruvIdorav.bin").getFullPathName();
    const auto table = FileBytes (TempDataFolder::SharedTuningFile());
    ASSERT_EQ (table.size(), sizeof (TuningData));
    int accepted = 0;
    for (int round = 0; round < 300; ++round)
    {
        SCOPED_TRACE ("round " + std::to_string (round));
        auto damaged = table;
        for (int flips = 1 + (int) (random() % 3); --flips >= 0;)
            damaged[random() % damaged.size()] ^= (char) (1 << (random() % 8));
        if (round % 20 == 0)
            damaged = Corrupt (damaged, random);
        ASSERT_TRUE (WriteBytes (juce::File (path), damaged));
        TuningData loaded;
        if (! TuningFile::Read (path.toRawUTF8(), 440.0f, loaded))
            continue;
        ++accepted;
        CQelVrk engine (44100.0f, 440.0f, "", &loaded);
        for (int note = Vrkns::kFirstKeyNote; note <= Vrkns::kLastKeyNote; note += 7)
            engine.NoteOn (note, 100);
        for (int n = 0; n < 256; ++n)
            ASSERT_TRUE (std::isfinite (engine.RenderSample()));
    }
    EXPECT_GT (accepted, 30) << "flips in the low bits keep a table usable: the rounds must reach the engine";

    // A processor on a damaged table measures it again and plays in tune.
    for (int start = 0; start < 2; ++start)
    {
        processor.reset();
        const auto file = data.File ("VoruvIdorav.bin");
        if (start == 0)
            MakeIrregular (file, random);
        else
        {
            auto damaged = table;
            damaged[7] ^= (char) 0x80; // the sign of the first target
            ASSERT_TRUE (WriteBytes (file, damaged));
        }
        Start();
        ExpectSaneProcessor();
        const auto& tuning = processor->getEngine()->Impl().tuningData;
        EXPECT_EQ (std::memcmp (&tuning, table.data(), table.size()), 0) << "the table measured again is the one measured before";
    }
}
