/*
 * Checks how the processor reads, limits, applies and saves its global options. WriteOptions
 * writes an XML properties file with the ".globals" suffix into a temporary data folder before a
 * processor is built on it. The tests then check the values seen after construction, the limiting
 * of out-of-range or non-numeric text, and saving on destruction. They also check that retuning
 * builds a new engine while the old one plays, rewrites the tuning table, and is cut short when
 * the processor is destroyed. The rest cover setting unreadable files aside, leaving the disk
 * untouched at start-up, merging two instances' changes and writing through a link.
 */
#include "tests/core/ProcessorTestSupport.h"
#include "tests/core/ProgramTestSupport.h"

namespace
{
// ASSERT_TRUE here only returns from this helper; the calling test goes on after a failed save.
void WriteOptions (const TempDataFolder& data, const juce::StringPairArray& values)
{
    juce::PropertiesFile::Options options;
    options.applicationName = "Klavex";
    options.filenameSuffix = ".globals";
    options.folderName = data.Path();
    options.storageFormat = juce::PropertiesFile::storeAsXML;
    juce::PropertiesFile file (options);
    for (const auto& key : values.getAllKeys())
        file.setValue (key, values[key]);
    ASSERT_TRUE (file.save());
}

// One stored file and what the processor must report from it; an empty stored list writes a file
// with no keys.
struct OptionsCase
{
    const char* name;
    std::vector<std::pair<const char*, const char*>> stored;
    int channel, wahCC, shift;
    float tuning;
    bool pc, aftertouch, bend;
};
} // namespace

TEST (GlobalOptions, ReadAtConstructionWithDefaultsMappingsAndLimits)
{
    // Stored numbers are indices, not the values reported: GlobalTuning 1 reads as 430 Hz,
    // OctaveShift 1 as -12 and WahControl 1 as CC 4. Channel 17 is both the default and the
    // highest channel. Flags read as on when absent, but a stored flag must be exactly "1".
    const OptionsCase cases[] = {
        { "fresh installation", {}, 17, 11, 0, 440.0f, true, true, true },
        { "explicit values", { { "MidiChannel", "5" }, { "ReceiveMidiPC", "0" }, { "UseAftertouch", "0" },
                               { "UsePitchBend", "0" }, { "WahControl", "1" }, { "OctaveShift", "1" },
                               { "GlobalTuning", "1" } },
          5, 4, -12, 430.0f, false, false, false },
        { "upper limits", { { "WahControl", "5" }, { "OctaveShift", "5" }, { "GlobalTuning", "25" } },
          17, 11, 12, 450.0f, true, true, true },
        { "lower limits", { { "WahControl", "-3" }, { "OctaveShift", "-1" }, { "GlobalTuning", "0" }, { "MidiChannel", "-4" } },
          1, 1, 0, 430.0f, true, true, true },
        // A channel of 0 would drop every MIDI message; the item lists start at 1.
        { "channel 0", { { "MidiChannel", "0" } }, 1, 11, 0, 440.0f, true, true, true },
        { "channel above OMNI", { { "MidiChannel", "18" } }, 17, 11, 0, 440.0f, true, true, true },
        { "non-numbers count as absent", { { "WahControl", "x" }, { "OctaveShift", "x" }, { "GlobalTuning", "abc" },
                                           { "MidiChannel", "abc" } },
          17, 11, 0, 440.0f, true, true, true },
        { "numbers beyond the int range", { { "GlobalTuning", "2147483647" }, { "MidiChannel", "99999999999" },
                                            { "WahControl", "-2147483648" } },
          17, 1, 0, 450.0f, true, true, true },
        { "largest negative tuning", { { "GlobalTuning", "-2147483648" } }, 17, 11, 0, 430.0f, true, true, true },
        { "empty text counts as absent", { { "MidiChannel", "" }, { "GlobalTuning", "" } }, 17, 11, 0, 440.0f, true, true, true },
        { "keys are case-sensitive", { { "midichannel", "3" }, { "USEPITCHBEND", "0" } }, 17, 11, 0, 440.0f, true, true, true },
        { "flags need exactly 1", { { "ReceiveMidiPC", "yes" }, { "UsePitchBend", "1 " } }, 17, 11, 0, 440.0f, false, true, false },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh folder per case, so no key from an earlier case remains.
        TempDataFolder data;
        juce::StringPairArray values;
        for (const auto& [k, v] : c.stored)
            values.set (k, v);
        WriteOptions (data, values);
        KlavexAudioProcessor p (data.Path());
        EXPECT_EQ (p.getMidiChannel(), c.channel);
        EXPECT_EQ (p.getWahControlCC(), c.wahCC);
        EXPECT_EQ (p.getOctaveShift(), c.shift);
        EXPECT_EQ (p.getGlobalTuning(), c.tuning);
        EXPECT_EQ (p.getReceiveMidiPC(), c.pc);
        EXPECT_EQ (p.getUseAftertouch(), c.aftertouch);
        EXPECT_EQ (p.getUsePitchBend(), c.bend);
        // Checks that the engine was built with the tuning, not only that the getter reports it.
        EXPECT_EQ (p.getEngine()->Impl().tuningA4, c.tuning);
    }
}

TEST (GlobalOptions, AChannelSetOutsideTheItemsIsLimitedToThem)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    // Pairs of stored text and expected channel: 16 is kept, 0 and -7 rise to 1, 40 drops to 17,
    // and "x" gives the default 17.
    const std::pair<const char*, int> cases[] = { { "0", 1 }, { "-7", 1 }, { "16", 16 }, { "40", 17 }, { "x", 17 } };
    for (const auto& [text, channel] : cases)
    {
        p.SetGlobalOption ("MidiChannel", text);
        EXPECT_EQ (p.getMidiChannel(), channel) << text;
    }
}

TEST (GlobalOptions, SetStoresAppliesAndPersists)
{
    TempDataFolder data;
    {
        KlavexAudioProcessor p (data.Path());
        EXPECT_EQ (p.GetGlobalOption ("MidiChannel", "17"), "17");
        p.SetGlobalOption ("MidiChannel", "9");
        // Stored 0 reads back as CC 1, so the mapping is applied on set as well as at
        // construction.
        p.SetGlobalOption ("WahControl", "0");
        p.SetGlobalOption ("UseAftertouch", "0");
        // An unknown key is kept as text; an empty key is not stored.
        p.SetGlobalOption ("SomethingElse", "kept");
        p.SetGlobalOption ("", "ignored");
        EXPECT_EQ (p.getMidiChannel(), 9);
        EXPECT_EQ (p.getWahControlCC(), 1);
        EXPECT_FALSE (p.getUseAftertouch());
        EXPECT_EQ (p.GetGlobalOption ("SomethingElse", "x"), "kept");
        EXPECT_EQ (p.GetGlobalOption ("Missing", "fallback"), "fallback");
    } // destruction saves the pending change
    KlavexAudioProcessor again (data.Path());
    EXPECT_EQ (again.getMidiChannel(), 9);
    EXPECT_EQ (again.getWahControlCC(), 1);
    EXPECT_FALSE (again.getUseAftertouch());
}

TEST (GlobalOptions, TuningChangeRetunesOffTheAudioThreadAndRewritesTheFile)
{
    TempDataFolder data;
    KlavexAudioProcessor p (data.Path());
    NewsCollector collector (p);
    p.prepareToPlay (44100, 512);
    // Set before the retune, so the new engine must be given this damper value; see the loss check
    // below.
    SetParameter (p, Klavex::Damper, 0.25f);
    RunBlock (p, 64);
    // Kept to tell, by address, that a new engine replaced the old one.
    auto* before = p.getEngine();
    collector.Pump();
    // Earlier messages are dropped, so only what the retune sent is examined.
    collector.messages.clear();

    p.SetGlobalOption ("GlobalTuning", "12"); // 441 Hz
    EXPECT_EQ (p.getGlobalTuning(), 441.0f);
    // The old engine keeps playing while the new one is calibrated; a controller moves meanwhile.
    juce::MidiBuffer volume;
    // Controller 7 at 32 arrives while the new engine is being prepared; the volume parameter must
    // end at 32/127, about 0.252.
    volume.addEvent (juce::MidiMessage::controllerEvent (1, 7, 32), 0);
    RunBlock (p, 64, volume);
    PlayUntilRebuilt (p);
    EXPECT_NE (p.getEngine(), before);
    EXPECT_EQ (p.getEngine()->Impl().tuningA4, 441.0f);
    // 1.2 × 0.25 = 0.3, 2.7 × 0.3 = 0.81, plus 1.3 gives 2.11, the value the damper must produce
    // in the new engine.
    EXPECT_FLOAT_EQ (p.getEngine()->Impl().lossLow, 2.7f * (1.2f * 0.25f) + 1.3f); // values re-applied
    // Note 69 is A4 in MIDI, so its frequency must equal the new tuning.
    EXPECT_NEAR (p.getEngine()->Impl().noteFreq[69], 441.0f, 1e-3f);

    juce::MemoryBlock file;
    ASSERT_TRUE (data.File ("VoruvIdorav.bin").loadFileAsData (file));
    ASSERT_EQ (file.getSize(), 724u);
    float a4 = 0;
    // The file's first four bytes, read as a native float, must hold the new A4.
    std::memcpy (&a4, file.getData(), 4);
    EXPECT_EQ (a4, 441.0f);

    collector.Pump();
    EXPECT_TRUE (collector.messages.contains ("RetuningEnded"));
    // The pass re-sends no value: one it read could be older by the time it sent it than a host's
    // or a controller's change made meanwhile, which it would undo. The audio thread gives the new
    // engine every value when it takes it in (the damper above).
    for (const auto& message : collector.messages)
        EXPECT_TRUE (! message.startsWith ("UpdateParameter=") || message == "UpdateParameter=0") << message;
    EXPECT_NEAR (p.getParameters()[Klavex::Volume]->getValue(), 32.0f / 127.0f, 1e-3f);
}

// A host destroys a plug-in on its own thread and may not wait: destruction stops a measurement
// under way at once, and what was measured so far is not stored. (A bound far above the few
// milliseconds it takes, checked so that a measurement run to its end, seconds, fails.)
TEST (GlobalOptions, DestroyedWhileMeasuringStopsTheMeasurementAtOnce)
{
    TempDataFolder data;
    const auto table = data.File ("VoruvIdorav.bin");
    juce::MemoryBlock before;
    ASSERT_TRUE (table.loadFileAsData (before));
    // Held by unique_ptr so reset can end its life at a measured moment.
    auto p = std::make_unique<KlavexAudioProcessor> (data.Path());
    p->prepareToPlay (44100, 512);
    p->SetGlobalOption ("GlobalTuning", "12"); // 441 Hz: measured for a second or more
    // Gives the measurement time to get under way before the processor is destroyed.
    juce::Thread::sleep (100);
    ASSERT_TRUE (p->isRetuning());

    const auto start = juce::Time::getMillisecondCounterHiRes();
    p.reset();
    const double destruction = juce::Time::getMillisecondCounterHiRes() - start;
    // Half a second is far above the few milliseconds expected, yet well below a measurement run
    // to its end.
    EXPECT_LT (destruction, 500.0);
    juce::MemoryBlock after;
    ASSERT_TRUE (table.loadFileAsData (after));
    EXPECT_EQ (after, before) << "the 440 Hz table stays; nothing half measured is written";
}

namespace
{
juce::File OptionsFile (const TempDataFolder& data) { return data.File ("Klavex.globals"); }

// The texts of every set-aside copy, sorted, so the comparison does not depend on how the copies
// are numbered.
juce::StringArray CorruptCopies (const TempDataFolder& data)
{
    juce::StringArray texts;
    // The pattern matches the plain ".corrupt" name as well as numbered ones.
    for (const auto& f : data.File ("").findChildFiles (juce::File::findFiles, false, "Klavex.globals*.corrupt"))
        texts.add (f.loadFileAsString());
    texts.sort (false);
    return texts;
}
} // namespace

TEST (GlobalOptions, AnUnreadableFileIsKeptAsideNumberedAndTheUserIsTold)
{
    TempDataFolder data;
    // An empty file, cut-off XML, the wrong root and raw bytes; the last has an explicit length of
    // 4 so its leading zero byte is kept.
    const std::string damaged[] = { "", "<PROPERTIES><VALUE name=\"MidiChannel\" val=\"5", "<Other/>",
                                    std::string ("\0\xff<\x01", 4) };
    for (const auto& bytes : damaged)
    {
        SCOPED_TRACE (bytes);
        // Written at the same path each round; an earlier set-aside copy must not be overwritten.
        ASSERT_TRUE (WriteBytes (OptionsFile (data), bytes));
        KlavexAudioProcessor p (data.Path());
        EXPECT_EQ (p.getMidiChannel(), 17);
        EXPECT_FALSE (OptionsFile (data).exists()) << "not replaced at start";
        const auto notices = p.TakeDataNotices().joinIntoString ("\n");
        EXPECT_TRUE (notices.contains ("global options")) << notices;
        EXPECT_TRUE (notices.contains (OptionsFile (data).getFullPathName())) << notices;
        // A second call returns nothing: each notice is handed out once.
        EXPECT_TRUE (p.TakeDataNotices().isEmpty()) << "told once";
    }
    // Each damaged file has a copy of its own.
    juce::StringArray expected;
    for (const auto& bytes : damaged)
        expected.add (juce::String::fromUTF8 (bytes.data(), static_cast<int> (bytes.size())));
    expected.sort (false);
    EXPECT_EQ (CorruptCopies (data), expected);
    // The first damaged file, the empty one, took the unnumbered name; later ones needed numbered
    // names.
    EXPECT_EQ (FileBytes (data.File ("Klavex.globals.corrupt")), damaged[0]);
}

TEST (GlobalOptions, AStartChangesNothingOnDisk)
{
    TempDataFolder data;
    {
        KlavexAudioProcessor p (data.Path());
    }
    EXPECT_FALSE (OptionsFile (data).exists()) << "nothing changed, nothing to save";

    const juce::String text ("<?xml version=\"1.0\"?>\n<PROPERTIES><VALUE name=\"OctaveShift\" val=\"2\"/></PROPERTIES>");
    ASSERT_TRUE (OptionsFile (data).replaceWithText (text));
    const auto bytes = FileBytes (OptionsFile (data));
    // A known past time, so a rewrite with identical bytes would still show.
    ASSERT_TRUE (OptionsFile (data).setLastModificationTime (juce::Time (2020, 0, 1, 0, 0)));
    {
        KlavexAudioProcessor p (data.Path());
        // Stored 2 reads as +12 semitones.
        EXPECT_EQ (p.getOctaveShift(), 12);
        p.SetGlobalOption ("OctaveShift", "2"); // the value it has: no change
    }
    EXPECT_EQ (FileBytes (OptionsFile (data)), bytes);
    // The time check catches a rewrite that the byte comparison would miss.
    EXPECT_EQ (OptionsFile (data).getLastModificationTime(), juce::Time (2020, 0, 1, 0, 0));
}

TEST (GlobalOptions, TwoInstancesKeepEachOthersChanges)
{
    TempDataFolder data;
    auto first = std::make_unique<KlavexAudioProcessor> (data.Path());
    auto second = std::make_unique<KlavexAudioProcessor> (data.Path());
    first->SetGlobalOption ("MidiChannel", "3");
    second->SetGlobalOption ("OctaveShift", "1");
    first.reset();  // saves the channel
    second.reset(); // saves the shift, and must keep the channel the first one saved

    KlavexAudioProcessor again (data.Path());
    EXPECT_EQ (again.getMidiChannel(), 3);
    // Stored 1 reads as -12, so the second save kept the first instance's channel and added its
    // own shift.
    EXPECT_EQ (again.getOctaveShift(), -12);
}

TEST (GlobalOptions, ALinkedFileIsWrittenThroughTheLink)
{
    TempDataFolder data;
    const auto elsewhere = data.File ("shared/options.xml");
    ASSERT_TRUE (elsewhere.getParentDirectory().createDirectory());
    ASSERT_TRUE (elsewhere.replaceWithText ("<PROPERTIES><VALUE name=\"MidiChannel\" val=\"4\"/></PROPERTIES>"));
    // The options file becomes a link to a file in a subfolder.
    ASSERT_TRUE (elsewhere.createSymbolicLink (OptionsFile (data), true));
    {
        KlavexAudioProcessor p (data.Path());
        EXPECT_EQ (p.getMidiChannel(), 4);
        p.SetGlobalOption ("MidiChannel", "6");
    }
    // The save changed the target's contents and left the link in place.
    EXPECT_TRUE (OptionsFile (data).isSymbolicLink());
    EXPECT_EQ (OptionsFile (data).getLinkedTarget(), elsewhere);
    KlavexAudioProcessor again (data.Path());
    EXPECT_EQ (again.getMidiChannel(), 6);
}
