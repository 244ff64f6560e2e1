/*
 * Checks the factory bank resource from four sides. Parsing it and writing it back with
 * ProgramBankFile::ToText must give the same bytes. Its eleven programs must carry the expected
 * names, attributes and parameter entries, with the first two also keeping some entries that name
 * no current parameter. Recalling each program must leave every parameter holding exactly the
 * stored float. Rendered programs must match in level, stay below clipping and sound distinct from
 * one another. FactoryBank parses a fresh tree for each use, so no test sees another's changes.
 */
#include "tests/core/ProgramSoundMeasures.h"
#include "tests/core/ProgramTestSupport.h"

#include "programs/ProgramBankFile.h"

#include <cstdio>
#include <set>

namespace
{
// Returns null when the bytes do not parse, which the first test asserts before anything
// dereferences the result.
std::unique_ptr<juce::XmlElement> FactoryBank()
{
    const auto bytes = FactoryBankBytes();
    return juce::parseXML (juce::String::fromUTF8 (bytes.data(), (int) bytes.size()));
}

juce::String ValueText (const juce::XmlElement& program, const char* id)
{
    const auto* entry = program.getChildByAttribute ("ID", id);
    // An absent entry yields "(missing)", so the table check below fails with a readable value
    // instead of dereferencing null.
    return entry != nullptr ? entry->getStringAttribute ("Value") : "(missing)";
}
} // namespace

TEST (ProgramFactoryBank, ResourceIsLaidOutAsTheManagerWritesBanks)
{
    const auto bank = FactoryBank();
    ASSERT_NE (bank, nullptr);
    // Byte equality after a parse and rewrite shows the resource already has exactly the layout
    // the bank writer produces, so installing it and saving it later change nothing.
    EXPECT_EQ (FactoryBankBytes(), ProgramBankFile::ToText (*bank).toStdString());
}

TEST (ProgramFactoryBank, ProgramsEntriesAndTellingValues)
{
    const auto bank = FactoryBank();
    ASSERT_EQ (bank->getTagName(), "Klavex");
    const char* const names[] = { "This is Qel Klavex", "Sirius", "Outta Space", "Jiminet", "Trampled",
                                  "Very superstitious", "The ballad", "Burning lamp", "Wannabe Guitar",
                                  "The duck", "Get up" };
    // Indexed by program: programs 0 and 1 keep these entries in addition to the table's
    // parameters.
    const std::set<juce::String> legacy[] = {
        { "btn_Brilliance", "sld_WahRange", "sld_PhaserRateSens", "sld_PhaserRange" },
        { "sld_WahRange", "sld_PhaserRateSens", "sld_PhaserRange" },
    };
    ASSERT_EQ (bank->getNumChildElements(), 11);
    for (int i = 0; i < 11; ++i)
    {
        const auto& program = *bank->getChildElement (i);
        SCOPED_TRACE (names[i]);
        EXPECT_EQ (program.getTagName(), "Program");
        EXPECT_EQ (program.getStringAttribute ("ID"), juce::String (i));
        EXPECT_EQ (program.getStringAttribute ("Name"), names[i]);
        EXPECT_EQ (program.getStringAttribute ("Description"), "");
        EXPECT_EQ (program.getStringAttribute ("Favorite"), "0");
        EXPECT_EQ (program.getStringAttribute ("ProgramChange"), "-1");

        std::multiset<juce::String> expected;
        // Expected IDs come from the parameter table, minus phaser rate and depth for programs 0
        // and 1. A multiset makes a duplicated or missing entry show as a difference.
        for (const auto& row : Klavex::Parameters)
            if (i > 1 || (juce::String (row.paramID) != "sld_PhaserRate" && juce::String (row.paramID) != "sld_PhaserDepth"))
                expected.insert (row.paramID);
        if (i <= 1)
            expected.insert (legacy[i].begin(), legacy[i].end());
        std::multiset<juce::String> ids;
        for (auto* entry : program.getChildIterator())
        {
            EXPECT_EQ (entry->getTagName(), "Parameter");
            ids.insert (entry->getStringAttribute ("ID"));
            // The default of -1 makes a missing or unreadable Value fail the range check.
            const double v = entry->getDoubleAttribute ("Value", -1.0);
            EXPECT_TRUE (v >= 0.0 && v <= 1.0) << entry->getStringAttribute ("ID");
        }
        EXPECT_EQ (ids, expected);
    }

    struct Row { int id; const char* values[8]; };
    const char* const columns[] = { "btn_WahSwitch", "cmb_WahType", "btn_AmpSwitch", "cmb_AmpType",
                                    "btn_PhaserSwitch", "sld_DelayLevel", "btn_CD", "btn_AB" };
    // Values compare as text, so the way numbers are written is checked as well as the values
    // themselves.
    const Row rows[] = {
        { 0, { "0.0", "0.0", "0.0", "0.0", "0.0", "0.0", "1.0", "1.0" } },
        { 3, { "1.0", "0.6666666865348816", "1.0", "0.25", "0.0", "0.5250000357627869", "1.0", "0.0" } },
        { 9, { "1.0", "0.3333333432674408", "1.0", "1.0", "0.0", "0.4750000238418579", "0.0", "1.0" } },
    };
    for (const auto& row : rows)
        for (int c = 0; c < 8; ++c)
            EXPECT_EQ (ValueText (*bank->getChildElement (row.id), columns[c]), row.values[c])
                << "program " << row.id << " " << columns[c];
}

TEST (ProgramFactoryBank, StoresExactlyTheValuesTheParametersHold)
{
    // Recalling a factory program and saving it again must not change a single value.
    TempDataFolder data;
    KlavexAudioProcessor processor (data.Path());
    const auto bank = FactoryBank();
    for (int i = 0; i < 11; ++i)
    {
        processor.setCurrentProgram (i);
        for (auto* entry : bank->getChildElement (i)->getChildIterator())
        {
            const int index = Klavex::getParameterIndexFromID (entry->getStringAttribute ("ID"));
            // IDs naming no parameter give a negative index and are skipped. The comparison is
            // exact: the stored double, cast to float, must equal the parameter's value.
            if (index >= 0)
                EXPECT_EQ (processor.getParameters()[index]->getValue(), (float) entry->getDoubleAttribute ("Value"))
                    << "program " << i << " " << entry->getStringAttribute ("ID");
        }
    }
}

// Renders every factory program on the same phrase and prints what was measured:
//   klavex_tests --gtest_filter=ProgramFactoryBank.SoundsAreDistinctAndUsable
TEST (ProgramFactoryBank, SoundsAreDistinctAndUsable)
{
    TempDataFolder data;
    std::vector<ProgramSound> sounds;
    std::printf ("%-20s %8s %6s %8s %8s %7s %6s %6s\n", "program", "level", "peak", "bright",
                 "sustain", "tail", "width", "moves");
    for (int i = 0; i < 11; ++i)
    {
        // A new processor for each program, so nothing from the previous render carries into the
        // next one.
        KlavexAudioProcessor processor (data.Path());
        const auto sound = ProgramSoundPhrase::Measure (ProgramSoundPhrase::Render (processor, i));
        std::printf ("%-20s %6.1fdB %6.3f %6.0fHz %6.1fdB %5.1fdB %6.3f %6.3f\n",
                     processor.getProgramName (i).toRawUTF8(), sound.levelDb, sound.peak, sound.brightnessHz,
                     sound.sustainDb, sound.tailDb, sound.width, sound.movement);
        sounds.push_back (sound);
    }

    // The nearest pair is found only for the printout; the assertions below check every pair
    // anyway.
    float closest = 1.0e9f;
    std::string closestPair;
    for (size_t i = 0; i < sounds.size(); ++i)
        for (size_t j = i + 1; j < sounds.size(); ++j)
            if (const float d = ProgramSoundPhrase::Difference (sounds[i], sounds[j]); d < closest)
            {
                closest = d;
                closestPair = std::to_string (i) + " and " + std::to_string (j);
            }
    std::printf ("closest programs: %s, %.1f steps apart\n", closestPair.c_str(), closest);

    std::vector<float> levels;
    for (const auto& s : sounds)
        levels.push_back (s.levelDb);
    std::sort (levels.begin(), levels.end());
    // With eleven sounds, levels.size() / 2 is 5, the sixth quietest level.
    const float median = levels[levels.size() / 2];
    for (size_t i = 0; i < sounds.size(); ++i)
    {
        SCOPED_TRACE ("program " + std::to_string (i));
        // Switching programs must not jump in loudness or clip.
        EXPECT_NEAR (sounds[i].levelDb, median, 6.0f);
        EXPECT_LT (sounds[i].peak, 1.0f);
        // Each program must differ audibly from every other one.
        for (size_t j = i + 1; j < sounds.size(); ++j)
            EXPECT_GT (ProgramSoundPhrase::Difference (sounds[i], sounds[j]), 1.5f) << "and program " << j;
    }
}
