#include "tests/core/ProcessorTestSupport.h"
#include "tests/PitchMeasure.h"

#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

// Each internal rate has a tuning table of its own: a table measured at one rate leaves the
// strings 5 to 16 cents sharp at the other. The processor is always built at 44100 Hz first, so
// these tests build it, then prepare it at the rate under test.
namespace
{
juce::MemoryBlock Bytes (const juce::File& file)
{
    juce::MemoryBlock bytes;
    file.loadFileAsData (bytes);
    return bytes;
}

juce::String TableName (float rate) { return TuningFile::FileNameForRate (rate); }

// A data folder holding only the tables given (name, contents).
struct DataFolderWith : TempDataFolder
{
    DataFolderWith (std::initializer_list<std::pair<float, juce::MemoryBlock>> tables) : TempDataFolder (false)
    {
        for (const auto& [rate, bytes] : tables)
            File (TableName (rate)).replaceWithData (bytes.getData(), bytes.getSize());
    }
};

juce::MemoryBlock SharedTable (float rate) { return Bytes (TempDataFolder::SharedTuningFile (rate)); }

bool SameTable (const TuningData& a, const juce::MemoryBlock& file)
{
    TuningData decoded;
    const auto path = juce::File::createTempFile (".bin");
    path.replaceWithData (file.getData(), file.getSize());
    const bool read = TuningFile::Read (path.getFullPathName().toRawUTF8(), a.tuningA4, decoded);
    path.deleteFile();
    return read && std::memcmp (&decoded, &a, sizeof a) == 0;
}

} // namespace

// The first 48000 Hz engine of a processor built at 44100 Hz: the host's prepareToPlay returns at
// once with strings sized from the 44100 Hz table, the measurement runs on the "Retuner", and the
// calibrated engine replaces it; "VoruvIdorav.bin" is left byte for byte as it was.
TEST (ProcessorTuningRate, FirstEngineAtARateIsCalibratedAtThatRate)
{
    DataFolderWith data { { 44100.0f, SharedTable (44100.0f) } };
    KlavexAudioProcessor p (data.Path());
    EXPECT_FALSE (p.getEngine()->Impl().provisionalTuning);
    EXPECT_TRUE (SameTable (p.getEngine()->Impl().tuningData, SharedTable (44100.0f)));

    p.prepareToPlay (48000, 256);
    EXPECT_EQ (p.getEngine()->Impl().sampleRate, 48000.0f);
    EXPECT_TRUE (p.getEngine()->Impl().provisionalTuning);
    EXPECT_TRUE (p.isRetuning());

    PlayUntilRebuilt (p);
    const auto& engine = p.getEngine()->Impl();
    EXPECT_EQ (engine.sampleRate, 48000.0f);
    EXPECT_FALSE (engine.provisionalTuning);
    EXPECT_TRUE (SameTable (engine.tuningData, SharedTable (48000.0f))) << "not a direct calibration at 48000 Hz";
    EXPECT_EQ (Bytes (data.File ("VoruvIdorav48000.bin")), SharedTable (48000.0f));
    EXPECT_EQ (Bytes (data.File ("VoruvIdorav.bin")), SharedTable (44100.0f));

    // Back at 44100 Hz its own table is read at once.
    p.prepareToPlay (44100, 256);
    EXPECT_FALSE (p.isRetuning());
    EXPECT_TRUE (SameTable (p.getEngine()->Impl().tuningData, SharedTable (44100.0f)));
}

// A retune recalibrates the table of the rate in use; the other rate's file is recalibrated when
// an engine at that rate next needs it, here a 44100 Hz engine after the processor ran at 48000.
TEST (ProcessorTuningRate, RetuneMeasuresTheRateInUseAndTheOtherWhenItIsNeeded)
{
    DataFolderWith data { { 44100.0f, SharedTable (44100.0f) }, { 48000.0f, SharedTable (48000.0f) } };
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (96000, 256);
    EXPECT_FALSE (p.isRetuning()) << "the 48000 Hz table was there";

    p.SetGlobalOption ("GlobalTuning", "12"); // 441 Hz
    PlayUntilRebuilt (p);
    const CQelVrk direct48 (48000.0f, 441.0f, nullptr);
    EXPECT_EQ (p.getEngine()->Impl().tuningA4, 441.0f);
    EXPECT_EQ (std::memcmp (&p.getEngine()->Impl().tuningData, &direct48.Impl().tuningData, sizeof (TuningData)), 0);
    EXPECT_TRUE (SameTable (direct48.Impl().tuningData, Bytes (data.File ("VoruvIdorav48000.bin"))));
    EXPECT_EQ (Bytes (data.File ("VoruvIdorav.bin")), SharedTable (44100.0f)) << "the other rate's file waits";

    p.prepareToPlay (88200, 256);
    EXPECT_TRUE (p.getEngine()->Impl().provisionalTuning);
    PlayUntilRebuilt (p);
    const CQelVrk direct44 (44100.0f, 441.0f, nullptr);
    EXPECT_EQ (p.getEngine()->Impl().sampleRate, 44100.0f);
    EXPECT_EQ (std::memcmp (&p.getEngine()->Impl().tuningData, &direct44.Impl().tuningData, sizeof (TuningData)), 0);
    EXPECT_TRUE (SameTable (direct44.Impl().tuningData, Bytes (data.File ("VoruvIdorav.bin"))));
}

// The rules of the tuning file hold for each rate's file alone: a damaged or foreign 48000 Hz
// table is measured again and rewritten, and the 44100 Hz file is not touched.
TEST (ProcessorTuningRate, EachFileIsCheckedOnItsOwn)
{
    const auto valid48 = SharedTable (48000.0f);
    auto shorter = valid48;
    shorter.setSize (723);
    auto foreign = valid48;
    const float otherA4 = 441.0f;
    std::memcpy (foreign.getData(), &otherA4, sizeof otherA4);

    for (const auto& [name, contents] : { std::pair { "723 bytes", shorter }, { "A4 441", foreign } })
    {
        SCOPED_TRACE (name);
        DataFolderWith data { { 44100.0f, SharedTable (44100.0f) }, { 48000.0f, contents } };
        KlavexAudioProcessor p (data.Path());
        p.prepareToPlay (48000, 512);
        EXPECT_TRUE (p.getEngine()->Impl().provisionalTuning);
        PlayUntilRebuilt (p);
        EXPECT_EQ (Bytes (data.File ("VoruvIdorav48000.bin")), valid48);
        EXPECT_EQ (Bytes (data.File ("VoruvIdorav.bin")), SharedTable (44100.0f));
    }

    // A damaged 44100 Hz file is measured again when the processor is built; the 48000 Hz file is
    // then read as it is.
    auto shorter44 = SharedTable (44100.0f);
    shorter44.setSize (723);
    DataFolderWith data { { 44100.0f, shorter44 }, { 48000.0f, valid48 } };
    KlavexAudioProcessor p (data.Path());
    EXPECT_EQ (Bytes (data.File ("VoruvIdorav.bin")), SharedTable (44100.0f));
    p.prepareToPlay (48000, 512);
    EXPECT_FALSE (p.isRetuning());
    EXPECT_TRUE (SameTable (p.getEngine()->Impl().tuningData, valid48));
}

// An offline host (non-real-time) has time: prepareToPlay measures the table itself, so the first
// block already plays the calibrated strings.
TEST (ProcessorTuningRate, OfflinePreparationMeasuresBeforeTheFirstBlock)
{
    DataFolderWith data { { 44100.0f, SharedTable (44100.0f) } };
    KlavexAudioProcessor p (data.Path());
    p.setNonRealtime (true);
    p.prepareToPlay (48000, 512);
    EXPECT_FALSE (p.isRetuning());
    EXPECT_FALSE (p.getEngine()->Impl().provisionalTuning);
    EXPECT_TRUE (SameTable (p.getEngine()->Impl().tuningData, SharedTable (48000.0f)));
}

// The calibrated engine replaces the provisional one while a string rings: the swap waits for
// the bottom of a muting fade instead of cutting the string (a click the size of the signal).
TEST (ProcessorTuningRate, EngineSwapUnderARingingStringIsFaded)
{
    DataFolderWith data { { 44100.0f, SharedTable (44100.0f) } };
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (48000, 64);
    auto* provisional = p.getEngine();

    // The string is struck and rings 400 ms while the "Retuner" measures; the audio thread then
    // pauses until the calibrated engine waits for it, so the swap comes while the string is loud.
    std::vector<float> out;
    const auto play = [&] (juce::MidiBuffer midi) {
        const auto block = RunBlock (p, 64, midi);
        out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 64);
    };
    juce::MidiBuffer strike;
    strike.addEvent (juce::MidiMessage::noteOn (1, 60, (juce::uint8) 110), 0); // 130.8 Hz
    play (strike);
    while (out.size() < 400 * 48)
        play ({});
    for (int i = 0; i < 5000 && p.isRetuning(); ++i)
        juce::Thread::sleep (2);
    for (int i = 0; i < 1000 && p.getEngine() == provisional; ++i)
        play ({});
    ASSERT_NE (p.getEngine(), provisional);
    const std::size_t swapBlockEnd = out.size();
    for (int i = 0; i < 150; ++i) // the fade back in
        play ({});

    // The swap came within the last block. Faded, the output falls linearly to nothing at the
    // swap over 50 ms, so in the 8 ms before that block (a period of the note) it stays below a
    // fifth of the level the string rang at 200 ms earlier; cut, it rings on at full level.
    const std::size_t ms = 48;
    ASSERT_GT (swapBlockEnd, 400 * ms);
    const auto peak = [&] (std::size_t from, std::size_t to) {
        float value = 0.0f;
        for (std::size_t n = from; n < to; ++n)
            value = std::max (value, std::abs (out[n]));
        return value;
    };
    const std::size_t swapBlockStart = swapBlockEnd - 64;
    const float level = peak (swapBlockStart - 300 * ms, swapBlockStart - 200 * ms);
    ASSERT_GT (level, 0.01f);
    EXPECT_LT (peak (swapBlockStart - 8 * ms, swapBlockStart), 0.25f * level);
}

namespace
{
// Every key's first partial, in cents from its target, as a player hears it through a processor
// built at 44100 Hz and prepared at `rate` (keys 0..59 are notes 29..88).
std::vector<double> KeyCents (double rate, const std::vector<int>& keys)
{
    DataFolderWith data { { 44100.0f, SharedTable (44100.0f) }, { 48000.0f, SharedTable (48000.0f) } };
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (rate, 512);
    // Echoes of the key below would sit within the search band of the next one.
    SetParameter (p, Klavex::ReverbLevel, 0.0f);
    SetParameter (p, Klavex::DelayLevel, 0.0f);
    const int settle = static_cast<int> (0.1 * rate);
    const int window = static_cast<int> (0.5 * rate);
    std::vector<double> cents;
    for (const int k : keys)
    {
        juce::MidiBuffer on;
        on.addEvent (juce::MidiMessage::noteOn (1, 41 + k, (juce::uint8) 100), 0);
        RunBlock (p, settle, on);
        const auto held = RunBlock (p, window);
        juce::MidiBuffer off;
        off.addEvent (juce::MidiMessage::noteOff (1, 41 + k), 0);
        RunBlock (p, static_cast<int> (rate), off);

        const std::vector<float> signal (held.getReadPointer (0), held.getReadPointer (0) + window);
        const double target = 440.0 * std::pow (2.0, (29 + k - 69) / 12.0);
        cents.push_back (1200.0 * std::log2 (PitchMeasure::FundamentalHz (signal, rate, target) / target));
    }
    return cents;
}

// The band of the engine's own pitch test.
void ExpectInTune (double cents, int key, double rate)
{
    EXPECT_GT (cents, -12.0) << "key " << key << " at " << rate;
    EXPECT_LT (cents, 5.0) << "key " << key << " at " << rate;
}
} // namespace

// Pitch as a player hears it through the processor, built at 44100 Hz and prepared at each rate:
// every key's first partial within the band of the engine's own pitch test at both rates.
TEST (ProcessorTuningRate, EveryKeyInTuneAtBothRates)
{
    std::vector<int> keys (60);
    std::iota (keys.begin(), keys.end(), 0);
    const auto at44100 = KeyCents (44100.0, keys);
    const auto at48000 = KeyCents (48000.0, keys);

    std::printf ("note  cents@44100  cents@48000\n");
    for (int k = 0; k < 60; ++k)
    {
        std::printf ("%4d  %+11.2f  %+11.2f\n", 29 + k, at44100[k], at48000[k]);
        ExpectInTune (at44100[k], k, 44100.0);
        ExpectInTune (at48000[k], k, 48000.0);
    }
}

// Rates that are no whole multiple of 44100 or 48000 Hz are converted from the nearer one: the
// keys sound where they sound at that rate (the conversion moves no pitch), so within the same
// band. Before, 64000 Hz held each 44100 Hz pair for one sample, 556 cents flat, and the lower
// rates stopped the renderer at once.
TEST (ProcessorTuningRate, KeysInTuneAtConvertedRates)
{
    const std::vector<int> keys { 0, 12, 24, 31, 40, 47, 59 }; // F1 .. E6, A4 among them
    const auto direct44100 = KeyCents (44100.0, keys);
    const auto direct48000 = KeyCents (48000.0, keys);
    for (const double rate : { 8000.0, 22050.0, 32000.0, 50000.0, 64000.0 })
    {
        const auto& direct = DeviceRatePlan::For (rate).internalRate == 44100.0f ? direct44100 : direct48000;
        const auto cents = KeyCents (rate, keys);
        for (size_t i = 0; i < keys.size(); ++i)
        {
            std::printf ("%.0f Hz  note %d  %+.2f cents (%+.2f computed)\n", rate, 29 + keys[i], cents[i], direct[i]);
            ExpectInTune (cents[i], keys[i], rate);
            EXPECT_NEAR (cents[i], direct[i], 0.5) << "key " << keys[i] << " at " << rate;
        }
    }
}
