/*
 * Checks that writing a parameter reaches the engine or effect field it drives by the next block,
 * and how changes are delivered. The Dispatch table pairs a parameter index and a normalised value
 * with a probe that reads the target, plus the value the probe should return. Each row first moves
 * the parameter away from that value and then onto it, so a missed dispatch would show. The
 * remaining tests cover the pickup selector mapping, one editor update per change from either
 * thread, switches that wait for a shared mute fade, hammer and reverb rebuilds left to the
 * message thread, and bursts of changes made with no block running.
 */
#include "tests/core/ProcessorTestSupport.h"

#include <functional>

namespace
{
using Probe = std::function<float (KlavexAudioProcessor&)>;
// Read-only access to the engine, used by probes and checks.
const CQelVrk::CVrk& Engine (KlavexAudioProcessor& p) { return p.getEngine()->Impl(); }

// One direct dispatch row: index is the parameter, value is the normalised value written, probe
// reads the target after a block, and expected is what the probe must then return.
struct DispatchCase
{
    const char* name;
    int index;
    float value;
    Probe probe;
    float expected;
};

// Expected values are written as the formulas they come from. Damper 0.5 gives lossLow 2.7 * 0.6 +
// 1.3 = 2.92 and lossHigh 27 * 0.6 + 1 = 17.2. The pickup rows truncate 88 * 0.3668 = 32.28 to 32
// and 88 * 0.5215 = 45.89 to 45.
std::vector<DispatchCase> DirectCases()
{
    // One sample period at the 44100 Hz the test prepares with, so string quality 0.25 expects
    // (360 + 500) * 4 / 44100, about 0.078.
    const float period = 1.0f / 44100.0f;
    return {
        { "volume", Klavex::Volume, 0.3f, [] (auto& p) { return p.getOutputVolume()->volume; }, 0.3f },
        { "damper low", Klavex::Damper, 0.5f, [] (auto& p) { return Engine (p).lossLow; }, 2.7f * (1.2f * 0.5f) + 1.3f },
        { "damper high", Klavex::Damper, 0.5f, [] (auto& p) { return Engine (p).lossHigh; }, 27.0f * (1.2f * 0.5f) + 1.0f },
        { "brilliant off weight", Klavex::Brilliant, 0.0f, [] (auto& p) { return Engine (p).brilliantWeight; }, 0.0f },
        { "brilliant off gain", Klavex::Brilliant, 0.0f, [] (auto& p) { return Engine (p).outputGain; }, 1.4f },
        { "treble on weight", Klavex::Treble, 1.0f, [] (auto& p) { return Engine (p).trebleWeight; }, 1.4f },
        { "all tone switches on", Klavex::Soft, 1.0f, [] (auto& p) { return Engine (p).outputGain; }, 1.0f },
        { "string quality", Klavex::StringQuality, 0.25f,
          [] (auto& p) { return Engine (p).tangentNoiseFilter.coefficient; }, (360.0f + 2000.0f * 0.25f) * period * 4.0f },
        { "release loss", Klavex::ReleaseLength, 0.0f, [] (auto& p) { return Engine (p).dampedLoss; }, 0.93f },
        { "release gain", Klavex::ReleaseLength, 1.0f, [] (auto& p) { return Engine (p).dampedGain; }, 0.99f - 0.08f },
        { "wood noise", Klavex::WoodNoise, 1.0f,
          [] (auto&) { return CQelVrk::CVrk::VrkSampleLib[0].gain.load(); }, 0.01f + 0.22f },
        { "bridge pickup length", Klavex::BridgePickupPosition, 1.0f,
          [] (auto& p) { return (float) Engine (p).bridgeLine.length; }, (float) (int) (88.0f * (0.262f * 1.4f)) },
        { "neck pickup length", Klavex::NeckPickupPosition, 0.0f,
          [] (auto& p) { return (float) Engine (p).neckLine.length; }, (float) (int) (88.0f * (0.745f * 0.7f)) },
        { "pickup feedback", Klavex::PickupFeedback, 1.0f, [] (auto& p) { return p.getPickupFeedback(); }, 0.05f },
        { "wah type item 1", Klavex::WahType, 0.0f, [] (auto& p) { return (float) p.getWahWah()->wah.mode; }, 1.0f },
        { "wah type item 2", Klavex::WahType, 1.0f / 3.0f, [] (auto& p) { return (float) p.getWahWah()->wah.mode; }, 2.0f },
        { "wah type item 3", Klavex::WahType, 2.0f / 3.0f, [] (auto& p) { return (float) p.getWahWah()->wah.mode; }, 3.0f },
        { "wah type host 1.0", Klavex::WahType, 1.0f, [] (auto& p) { return (float) p.getWahWah()->wah.mode; }, 4.0f },
        { "wah rate 0 stops the LFO", Klavex::WahRateSens, 0.0f, [] (auto& p) { return p.getWahWah()->wah.lfo.increment; }, 0.0f },
        { "wah sensitivity", Klavex::WahRateSens, 1.0f, [] (auto& p) { return p.getWahWah()->wah.sensitivity; }, 15.0f },
        { "phaser rate", Klavex::PhaserRate, 0.5f, [] (auto& p) { return p.getPhaser()->lfo.increment; }, 20.0f * 0.25f * period },
        { "phaser depth", Klavex::PhaserDepth, 1.0f, [] (auto& p) { return p.getPhaser()->depth; }, 0.8f },
        { "overdrive drive", Klavex::Overdrive, 1.0f, [] (auto& p) { return p.getAmpSim()->amp.drive; }, 66.0f },
        { "overdrive gain", Klavex::Overdrive, 1.0f, [] (auto& p) { return p.getAmpSim()->amp.driveGain; }, 1.5f / 33.0f },
        { "delay level", Klavex::DelayLevel, 0.5f, [] (auto& p) { return p.getPingPongDelay()->level; }, 0.25f },
        { "delay time", Klavex::DelayTime, 0.7f, [] (auto& p) { return p.getPingPongDelay()->time; }, 0.7f },
        { "delay feedback", Klavex::DelayFeedback, 1.0f, [] (auto& p) { return p.getPingPongDelay()->feedback; }, 0.95f },
        { "delay spread 0", Klavex::DelaySpread, 0.0f, [] (auto& p) { return p.getPingPongDelay()->spread; }, 0.001f },
        { "reverb level", Klavex::ReverbLevel, 0.5f, [] (auto& p) { return p.getReverb()->level; }, 0.25f },
        { "reverb decay", Klavex::ReverbDecay, 1.0f, [] (auto& p) { return p.getReverb()->decay; }, 0.85f },
        { "reverb damping", Klavex::ReverbDamp, 0.25f, [] (auto& p) { return p.getReverb()->dampInputB; }, 0.75f },
    };
}

// Names the case in test listings instead of dumping its bytes.
void PrintTo (const DispatchCase& c, std::ostream* os) { *os << c.name; }

// Fixture whose single temporary data folder is shared by every row of the suite; each row still
// builds its own processor on it.
struct Dispatch : ::testing::TestWithParam<DispatchCase>
{
    // The folder is created once before the first row and removed after the last, so the rows do
    // not each make a folder.
    static void SetUpTestSuite() { data = std::make_unique<TempDataFolder>(); }
    static void TearDownTestSuite() { data.reset(); }
    static inline std::unique_ptr<TempDataFolder> data;
};
} // namespace

TEST_P (Dispatch, DirectRowReachesItsTargetAtTheNextBlock)
{
    const auto& c = GetParam();
    KlavexAudioProcessor p (data->Path());
    p.prepareToPlay (44100, 512);
    // Puts every parameter at its table default, normalised by dividing by its maximum, before the
    // row's own parameter is set.
    for (int i = 0; i < Klavex::numParameters; ++i)
        SetParameter (p, i, Klavex::Parameters[i].defaultValue / Klavex::Parameters[i].maxValue);
    // From another value first, which the target must show as different: a change to the value
    // the parameter already has would pass without any dispatch at all.
    SetParameter (p, c.index, c.value > 0.5f ? 0.0f : 1.0f);
    // Delivers the starting value, so the probe reads a settled state before the real write.
    RunBlock (p, 8);
    ASSERT_NE (c.probe (p), c.expected) << "the starting value must be told apart";
    SetParameter (p, c.index, c.value);
    // One 8-sample block is all the time the dispatch gets.
    RunBlock (p, 8);
    EXPECT_FLOAT_EQ (c.probe (p), c.expected);
}

// Row names become test names, with everything except letters and digits dropped.
INSTANTIATE_TEST_SUITE_P (Table, Dispatch, ::testing::ValuesIn (DirectCases()),
                          [] (const auto& info) {
                              return juce::String (info.param.name).retainCharacters (
                                  "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789").toStdString();
                          });

TEST (DispatchPickupSelector, FollowsTheSelectorTable)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    // cd and ab are the two selector parameters; bridge and neck are the pickup weights they must
    // produce.
    struct Row { float cd, ab, bridge, neck; };
    // For the four rows: cd 1 with ab 0 gives bridge only; 1 and 1 give neck only; 0 and 1 give
    // both at half; 0 and 0 give both at full, with the bridge inverted.
    for (const auto r : { Row { 1, 0, 1.0f, 0.0f }, { 1, 1, 0.0f, 1.0f }, { 0, 1, 0.5f, 0.5f }, { 0, 0, -1.0f, 1.0f } })
    {
        SetParameter (p, Klavex::CD, r.cd);
        SetParameter (p, Klavex::AB, r.ab);
        // This test never calls prepareToPlay; a 4-sample block is enough to apply both selector
        // values.
        RunBlock (p, 4);
        EXPECT_FLOAT_EQ (Engine (p).bridgeWeight, r.bridge) << r.cd << r.ab;
        EXPECT_FLOAT_EQ (Engine (p).neckWeight, r.neck) << r.cd << r.ab;
    }
}

TEST (DispatchMessages, OneUpdateMessagePerChangeFromAnyThread)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    NewsCollector collector (p);
    // Pumps and clears whatever the processor posted while being created, so only this test's
    // changes are counted.
    collector.Pump();
    collector.messages.clear();

    // A write from the test's own thread, made before any block has run.
    SetParameter (p, Klavex::ReverbDecay, 0.1f);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 7, 64), 0); // volume, from the audio thread
    RunBlock (p, 8, midi);
    // Runs the processor's pending work before the message queue is pumped, so the notice from the
    // audio-thread volume change is collected too.
    p.ServicePendingWork();
    collector.Pump();
    // Sorted so the comparison does not depend on which notice arrived first; each of the two
    // changes must yield exactly one message.
    collector.messages.sort (false);
    EXPECT_EQ (collector.messages, juce::StringArray ({ "UpdateParameter=0", "UpdateParameter=29" }));
}

TEST (DispatchMuted, SwitchesTakeEffectAtTheBottomOfOneSharedFade)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    RunBlock (p, 8192); // let the switches of the program recalled at start-up settle
    // Preconditions left by the start-up program: the amp is off and the phaser bypassed, so each
    // switch below is a real change.
    ASSERT_FALSE (p.getAmpSim()->enabled);
    ASSERT_TRUE (p.getPhaser()->bypass);

    SetParameter (p, Klavex::AmpSwitch, 1.0f);
    SetParameter (p, Klavex::AmpType, 0.75f);
    SetParameter (p, Klavex::WahSwitch, 1.0f);
    SetParameter (p, Klavex::PhaserSwitch, 1.0f);

    int blocks = 0;
    // Counts 64-sample blocks until the amp turns on, giving up after 200 blocks (12800 samples).
    while (! p.getAmpSim()->enabled && blocks < 200)
    {
        RunBlock (p, 64);
        ++blocks;
        // Until the amp turns on, the wah and phaser must still show their old states, because all
        // four changes wait for the same fade bottom.
        if (! p.getAmpSim()->enabled)
        {
            EXPECT_FALSE (p.getWahWah()->enabled);
            EXPECT_TRUE (p.getPhaser()->bypass);
        }
    }
    // The actions ran at gain 0 inside the last block, so the fade-in has only just begun.
    EXPECT_LE (p.getMutingSystem()->gain, 64.0f * p.getMutingSystem()->step);
    EXPECT_TRUE (p.getAmpSim()->enabled);
    EXPECT_TRUE (p.getWahWah()->enabled);
    EXPECT_FALSE (p.getPhaser()->bypass);
    // AmpType 0.75 is the fourth of the five items, type 3.
    EXPECT_EQ (p.getAmpSim()->amp.type, 3);
    // ~50 ms countdown, then a 50 ms fade: the change lands after about 4400 samples.
    EXPECT_GE (blocks * 64, 4400);
    // A range of 4400 to 4600 samples means the amp turned on in block 69, 70 or 71 (4400 / 64 =
    // 68.75, 4600 / 64 = 71.9).
    EXPECT_LE (blocks * 64, 4600);
}

TEST (DispatchRebuilds, HammerTipsAndReverbSizeRebuildOffTheAudioThread)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    RunBlock (p, 8); // this thread is now the audio thread: its changes are deferred
    // A reference into the engine, so reads after each later block see the current values.
    const auto& e = Engine (p);
    const auto lengthsBefore = e.hammerLines[0].length;
    const int reverbBefore = p.getReverb()->CurrentLines().delayA.length;
    // Hardness 0 and reverb size 1 both call for rebuilt delay lines.
    SetParameter (p, Klavex::HammerTipsHardness, 0.0f);
    SetParameter (p, Klavex::ReverbSize, 1.0f);
    // This block runs on the audio thread, so the changes stay queued and both lengths must be
    // unchanged.
    RunBlock (p, 8);
    EXPECT_EQ (e.hammerLines[0].length, lengthsBefore) << "nothing is rebuilt on the audio thread";
    EXPECT_EQ (p.getReverb()->CurrentLines().delayA.length, reverbBefore);
    p.ServicePendingWork(); // the message thread rebuilds
    // The block after ServicePendingWork picks up the rebuilt lines.
    RunBlock (p, 8);
    EXPECT_GT (p.getReverb()->CurrentLines().delayA.length, reverbBefore);
    // Keys 22 and 23 straddle the change of factor from 0.10 to 0.13; keys 0 and 59 are the ends.
    for (int k : { 0, 22, 23, 59 })
    {
        const float c = k < 23 ? 0.10f : 0.13f;
        // The expected hammer line length is the factor times the samples in one period of the
        // key's tuned frequency (target plus adjustment), truncated and never below 1.
        const int expected = std::max (1, (int) (c * (44100.0f / (e.tuningData.targetFreq[(size_t) k]
                                                                  + e.tuningData.adjustment[(size_t) k]))));
        EXPECT_EQ (e.hammerLines[(size_t) k].length, expected) << k;
    }
    EXPECT_EQ (p.getReverb()->WetGain(), 1.0f) << "a tank that heard nothing takes new lines at once";

    // From MIDI (the audio thread) the rebuild is left to the message thread.
    const int before = p.getReverb()->CurrentLines().delayA.length;
    juce::MidiBuffer midi;
    // Controller 25 at 0 is sent from within a block; the shorter lines after servicing show that
    // it reaches the reverb size.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 25, 0), 0);
    RunBlock (p, 8, midi);
    EXPECT_EQ (p.getReverb()->CurrentLines().delayA.length, before);
    p.ServicePendingWork();
    RunBlock (p, 8);
    EXPECT_LT (p.getReverb()->CurrentLines().delayA.length, before);
}

TEST (DispatchMuted, AmpTypeItemsSelectTypesZeroToFour)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    // The five normalised steps of the amp type list, a quarter apart, which must select types 0
    // to 4.
    const float items[] = { 0.0f, 0.25f, 0.5f, 0.75f, 1.0f };
    for (int type = 4; type >= 0; --type) // descending, so every step is a real change
    {
        SetParameter (p, Klavex::AmpType, items[type]);
        // An 8192-sample block outlasts the countdown and fade of roughly 4400 samples, so the new
        // type is in place afterwards.
        RunBlock (p, 8192);
        EXPECT_EQ (p.getAmpSim()->amp.type, type) << items[type];
    }
}

// Switch changes made while no block runs (a host that has not started the audio yet, a burst
// of program recalls after a suspend) are never refused: the last state of each switch is what
// plays, and its parameter agrees with the effect.
TEST (DispatchMuted, ThousandsOfChangesWithNoBlockRunningEndInTheLastState)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    p.prepareToPlay (44100, 512);
    RunBlock (p, 8192);
    ASSERT_FALSE (p.getWahWah()->enabled);

    // The 1100 alternating writes end on i = 1099, which is odd, so the loop leaves the wah switch
    // at 0.
    for (int i = 0; i < 1100; ++i)
        SetParameter (p, Klavex::WahSwitch, (i % 2 == 0) ? 1.0f : 0.0f);
    // 300 program recalls cycle through every program with no block running.
    for (int i = 0; i < 300; ++i)
        p.setCurrentProgram (i % p.getNumPrograms());
    // These final writes are the ones that must win: phaser and wah on.
    SetParameter (p, Klavex::PhaserSwitch, 1.0f);
    SetParameter (p, Klavex::WahSwitch, 1.0f);
    // Four 8192-sample blocks leave room for the fade to run its course.
    for (int i = 0; i < 4; ++i)
        RunBlock (p, 8192);

    EXPECT_TRUE (p.getWahWah()->enabled);
    EXPECT_FALSE (p.getPhaser()->bypass);
    // Nothing is left waiting for a fade once the last state is in place.
    EXPECT_EQ (p.getMutingSystem()->WaitingCount(), 0u);
}
