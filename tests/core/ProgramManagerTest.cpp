/*
 * Tests the program manager through ProgramBankFixture. Start or StartWithBank builds a processor
 * on a temporary data folder, and WriteBank replaces the bank file behind it. Bank, Backup,
 * FileBytes, ListedIds and Value read back the results. The tests cover installing the factory
 * bank on first start, saving under new or existing names, how recall reads each stored entry,
 * change detection, index bounds, list defaults, ID allocation, renaming, deleting and factory
 * reload. Many compare the file bytes before and after a call to show that a refused operation
 * writes nothing.
 */
#include "tests/core/ProgramTestSupport.h"

namespace
{
using ProgramBank = ProgramBankFixture;

// In bank order; position i is also the program's ID in the factory bank.
const char* const factoryNames[] = { "This is Qel Klavex", "Sirius", "Outta Space", "Jiminet",
                                     "Trampled", "Very superstitious", "The ballad", "Burning lamp",
                                     "Wannabe Guitar", "The duck", "Get up" };

// Returns null for a file that does not parse.
std::unique_ptr<juce::XmlElement> ParseFile (const juce::File& file)
{
    return juce::XmlDocument::parse (file);
}

// First child whose Name matches exactly, or null.
juce::XmlElement* ProgramElementNamed (const juce::XmlElement& root, const juce::String& name)
{
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("Name") == name)
            return child;
    return nullptr;
}

// Names in stored order, so the tests check the order of attributes as well as which are present.
juce::StringArray AttributeNames (const juce::XmlElement& e)
{
    juce::StringArray names;
    for (int i = 0; i < e.getNumAttributes(); ++i)
        names.add (e.getAttributeName (i));
    return names;
}

// IDs 3, 7 and 12 are not consecutive, which tells IDs apart from list indices. Each Volume value
// identifies which program was recalled.
const juce::String threePrograms = BankWith (
    "<Program ID='3' Name='Three'><Parameter ID='sld_Volume' Name='Volume' Value='0.25'/></Program>"
    "<Program ID='7' Name='Seven'><Parameter ID='sld_Volume' Name='Volume' Value='0.5'/></Program>"
    "<Program ID='12' Name='Twelve'><Parameter ID='sld_Volume' Name='Volume' Value='0.75'/></Program>");
} // namespace

TEST_F (ProgramBank, FirstStartInstallsTheFactoryBankAndKeepsTheStartBankAsBackup)
{
    Start();

    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10 }));
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ (processor->getProgramName (i), juce::String (factoryNames[i]));
    EXPECT_EQ (processor->getNumPrograms(), 11);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());

    // Program 0 was recalled (some of its values differ from the defaults, so this shows).
    const auto factory = ParseFile (Bank());
    int differFromDefault = 0;
    for (auto* entry : factory->getChildElement (0)->getChildIterator())
    {
        const int index = Klavex::getParameterIndexFromID (entry->getStringAttribute ("ID"));
        if (index < 0)
            continue;
        const auto stored = (float) entry->getDoubleAttribute ("Value");
        EXPECT_EQ (Value (index), stored) << index;
        // Counts stored values that differ from the default; a positive count shows the recall
        // actually changed something.
        differFromDefault += stored != processor->getParameters()[index]->getDefaultValue() ? 1 : 0;
    }
    EXPECT_GT (differFromDefault, 0);

    // The backup is the one-program bank made from the defaults before the factory bank came in.
    const auto backup = ParseFile (Backup());
    ASSERT_NE (backup, nullptr);
    EXPECT_EQ (backup->getTagName(), "Klavex");
    ASSERT_EQ (backup->getNumChildElements(), 1);
    const auto* program = backup->getChildElement (0);
    EXPECT_EQ (program->getStringAttribute ("Name"), "DEFAULT PROGRAM");
    EXPECT_EQ (program->getStringAttribute ("ID"), "0");
    // One entry per parameter, in parameter-table order, each holding that parameter's default.
    ASSERT_EQ (program->getNumChildElements(), Klavex::numParameters);
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const auto* entry = program->getChildElement (i);
        EXPECT_EQ (entry->getStringAttribute ("ID"), juce::String (Klavex::Parameters[i].paramID));
        EXPECT_FLOAT_EQ ((float) entry->getDoubleAttribute ("Value"),
                         processor->getParameters()[i]->getDefaultValue());
    }
}

TEST_F (ProgramBank, SavingUnderANewNameAppendsAProgramWithTheNextId)
{
    StartWithBank (threePrograms);
    SetParameter (*processor, Klavex::Overdrive, 0.1f);
    SetParameter (*processor, Klavex::AmpType, 0.75f);
    const auto before = FileBytes (Bank());

    // The name holds XML-special characters, which must come back unchanged. The result 3 is the
    // new program's list index.
    EXPECT_EQ (Manager().SaveProgram ("Fresh & <new>"), 3);

    // The new ID is the largest existing ID, 12, plus 1.
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 3, 7, 12, 13 }));
    // The save first keeps the previous file as the backup.
    EXPECT_EQ (FileBytes (Backup()), before);
    const auto bank = ParseFile (Bank());
    const auto* program = ProgramElementNamed (*bank, "Fresh & <new>");
    ASSERT_NE (program, nullptr);
    EXPECT_EQ (AttributeNames (*program), juce::StringArray ({ "ID", "Name", "Description", "Favorite", "ProgramChange" }));
    EXPECT_EQ (program->getStringAttribute ("ID"), "13");
    EXPECT_EQ (program->getStringAttribute ("Description"), "");
    EXPECT_EQ (program->getStringAttribute ("Favorite"), "0");
    EXPECT_EQ (program->getStringAttribute ("ProgramChange"), "-1");
    ASSERT_EQ (program->getNumChildElements(), Klavex::numParameters);
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const auto* entry = program->getChildElement (i);
        EXPECT_EQ (entry->getTagName(), "Parameter");
        EXPECT_EQ (AttributeNames (*entry), juce::StringArray ({ "ID", "Name", "Value" }));
        EXPECT_EQ (entry->getStringAttribute ("Name"), juce::String (Klavex::Parameters[i].paramName));
    }
    // The float 0.1f is stored as the exact double it holds, written to 16 significant digits.
    EXPECT_EQ (program->getChildElement (Klavex::Overdrive)->getStringAttribute ("Value"), "0.1000000014901161");
    EXPECT_EQ (program->getChildElement (Klavex::AmpType)->getStringAttribute ("Value"), "0.75");
    // Volume is 0.25 because the start recalled program 0, "Three".
    EXPECT_EQ (program->getChildElement (Klavex::Volume)->getStringAttribute ("Value"), "0.25");

    // The saved values come back on recall.
    SetAllParameters (0.0f);
    Manager().RecallProgramAtIndex (3);
    EXPECT_EQ (processor->getCurrentProgram(), 3);
    EXPECT_FLOAT_EQ (Value (Klavex::Overdrive), 0.1f);
    EXPECT_FLOAT_EQ (Value (Klavex::AmpType), 0.75f);
}

TEST_F (ProgramBank, SavingUnderAnExistingNameOverwritesThatProgramInPlaceAndReturnsIt)
{
    StartWithBank (BankWith (
        "<Program ID='2' Name='First'/>"
        "<Program ID='5' Name='Keep' Favorite='1' ProgramChange='9'>"
        "<Parameter ID='sld_Volume' Name='Volume' Value='0.1'/>"
        "<Parameter ID='sld_Mystery' Name='Mystery' Value='0.7' ValueString='x'/>"
        "</Program>"
        "<Program ID='1' Name='Last'/>"));
    Manager().RecallProgramAtIndex (1); // "First" (ID 2) is current: index 1 of IDs 1, 2, 5
    SetParameter (*processor, Klavex::Volume, 0.5f);

    // The overwritten program's index (the editor selects it), the typed name trimmed.
    EXPECT_EQ (Manager().FindProgramNamed (" Keep\t"), 2);
    EXPECT_EQ (Manager().SaveProgram (" Keep\t"), 2);

    const auto bank = ParseFile (Bank());
    ASSERT_EQ (bank->getNumChildElements(), 3);
    const auto* program = bank->getChildElement (1); // still second in the file
    EXPECT_EQ (program->getStringAttribute ("Name"), "Keep");
    EXPECT_EQ (program->getStringAttribute ("ID"), "5");
    EXPECT_EQ (program->getStringAttribute ("Favorite"), "1");
    EXPECT_EQ (program->getStringAttribute ("ProgramChange"), "9");
    // The existing Volume entry is updated in place and the unknown entry is kept with all its
    // attributes. The remaining numParameters - 1 parameters follow them, while ID, Favorite and
    // ProgramChange stay as they were.
    ASSERT_EQ (program->getNumChildElements(), 2 + Klavex::numParameters - 1);
    EXPECT_EQ (program->getChildElement (0)->getStringAttribute ("Value"), "0.5");
    const auto* unknown = program->getChildElement (1);
    EXPECT_EQ (unknown->getStringAttribute ("ID"), "sld_Mystery");
    EXPECT_EQ (unknown->getStringAttribute ("Value"), "0.7");
    EXPECT_EQ (unknown->getStringAttribute ("ValueString"), "x");
    EXPECT_EQ (program->getChildElement (2)->getStringAttribute ("ID"), "sld_Damper");
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 1, 2, 5 }));

    // A name of blanks stores nothing.
    const auto before = FileBytes (Bank());
    // A name of blanks matches nothing and saves nothing.
    EXPECT_EQ (Manager().FindProgramNamed ("  "), -1);
    EXPECT_EQ (Manager().SaveProgram ("  "), -1);
    EXPECT_EQ (FileBytes (Bank()), before);
}

TEST_F (ProgramBank, RecallTakesTheLastUsableEntryOfEachParameterElseItsDefault)
{
    StartWithBank (BankWith (
        "<Program ID='0' Name='Mixed'>"
        "<Parameter ID='sld_Volume' Name='Volume' Value='0.25'/>"
        "<Parameter ID='sld_Damper' Name='Damper' Value='-1'/>"
        "<Parameter ID='btn_Brilliance' Name='Brilliance' Value='0.0'/>"
        "<Parameter ID='sld_WoodNoise' Name='Wood Noise'/>"
        "<Parameter ID='sld_DelayTime' Name='Delay Time' Value='0.125'/>"
        "<Parameter ID='sld_DelayTime' Name='Delay Time' Value='0.875'/>"
        "<Whatever ID='sld_DelayFeedback' Value='0.375'/>"
        "<Parameter ID='SLD_REVERBLEVEL' Value='0.5'/>"
        "<Parameter ID='sld_ReverbDecay' Value='inf'/>"
        "<Parameter ID='sld_ReverbDamp' Value='nan'/>"
        "<Parameter ID='sld_ReverbSize' Value='2.5'/>"
        "</Program>"));
    // Whatever was set before, a parameter without a usable entry takes its default.
    const auto byDefault = [this] (int index) { return processor->getParameters()[index]->getDefaultValue(); };
    // Setting everything to 1 first makes a fall back to the default visible.
    SetAllParameters (1.0f);
    Manager().RecallProgramAtIndex (0);

    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.25f);
    EXPECT_FLOAT_EQ (Value (Klavex::Damper), byDefault (Klavex::Damper));           // negative: no value
    EXPECT_FLOAT_EQ (Value (Klavex::Brilliant), byDefault (Klavex::Brilliant));     // "btn_Brilliance" names no parameter
    EXPECT_FLOAT_EQ (Value (Klavex::WoodNoise), 0.0f);                              // no Value attribute reads as 0
    EXPECT_FLOAT_EQ (Value (Klavex::DelayTime), 0.875f);                            // the last of two entries wins
    EXPECT_FLOAT_EQ (Value (Klavex::DelayFeedback), 0.375f);                        // matched by ID whatever the tag
    EXPECT_FLOAT_EQ (Value (Klavex::ReverbLevel), byDefault (Klavex::ReverbLevel)); // IDs are case-sensitive
    EXPECT_FLOAT_EQ (Value (Klavex::ReverbDecay), byDefault (Klavex::ReverbDecay)); // not a finite number: ignored
    EXPECT_FLOAT_EQ (Value (Klavex::ReverbDamp), byDefault (Klavex::ReverbDamp));
    EXPECT_FLOAT_EQ (Value (Klavex::ReverbSize), 1.0f);                             // above 1 counts as 1
    EXPECT_FLOAT_EQ (Value (Klavex::Overdrive), byDefault (Klavex::Overdrive));     // no entry
    EXPECT_EQ (processor->getCurrentProgram(), 0);
}

// "This is Qel Klavex" and "Sirius" store no phaser rate and depth: recalled after a program
// that does, from the file or by MIDI, they still sound as they do after any other.
TEST_F (ProgramBank, AFactoryProgramSoundsTheSameWhateverCameBefore)
{
    Start();
    // Prepared so that RunBlock can process the MIDI program changes below.
    processor->prepareToPlay (44100, 512);
    const auto values = [this]
    {
        std::vector<float> all;
        for (auto* p : processor->getParameters())
            all.push_back (p->getValue());
        return all;
    };
    for (int program : { 0, 1 })
    {
        processor->setCurrentProgram (program);
        const auto reference = values();
        // These programs store no phaser rate or depth, so recall must set these values rather
        // than keep the previous program's.
        EXPECT_FLOAT_EQ (reference[Klavex::PhaserRate], 0.2f) << program;
        EXPECT_FLOAT_EQ (reference[Klavex::PhaserDepth], 0.9f) << program;
        for (int before : { 7, 10 }) // phaser rate and depth away from the defaults
        {
            processor->setCurrentProgram (before);
            processor->setCurrentProgram (program);
            EXPECT_EQ (values(), reference) << program << " after " << before;

            juce::MidiBuffer changes;
            // Both program changes arrive in one block, at samples 0 and 1.
            changes.addEvent (juce::MidiMessage::programChange (1, before), 0);
            changes.addEvent (juce::MidiMessage::programChange (1, program), 1);
            RunBlock (*processor, 64, changes);
            EXPECT_EQ (values(), reference) << program << " after " << before << " by MIDI";
        }
    }
}

TEST_F (ProgramBank, AProgramIsChangedWhileAValueDiffersFromWhatItsRecallSets)
{
    // A stored value between the parameter's steps counts as the value recalling it leaves.
    StartWithBank (BankWith ("<Program ID='0' Name='Odd'><Parameter ID='sld_Volume' Value='0.12345'/></Program>"
                             "<Program ID='1' Name='Plain'/>"));
    EXPECT_FALSE (Manager().IsProgramChanged (0));
    SetParameter (*processor, Klavex::Damper, 0.5f);
    EXPECT_TRUE (Manager().IsProgramChanged (0));
    SetParameter (*processor, Klavex::Damper, 0.0f); // back to the program's (default) value
    EXPECT_FALSE (Manager().IsProgramChanged (0));

    SetParameter (*processor, Klavex::Overdrive, 0.75f);
    ASSERT_EQ (Manager().SaveProgram ("Odd"), 0);
    EXPECT_FALSE (Manager().IsProgramChanged (0)) << "stored";
    // Resetting to the initial program differs from the saved Overdrive of 0.75 in "Odd", but not
    // from "Plain", which stores only defaults.
    Manager().RecallInitializedProgram();
    EXPECT_TRUE (Manager().IsProgramChanged (0));
    EXPECT_FALSE (Manager().IsProgramChanged (1)) << "\"Plain\" stores only defaults";
    for (int outside : { -1, 2 })
        EXPECT_FALSE (Manager().IsProgramChanged (outside)) << outside;
}

TEST_F (ProgramBank, RecallReadsTheFileAndIgnoresIndicesOutsideTheList)
{
    StartWithBank (threePrograms);
    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.25f);

    // Recall reads the file, not the list loaded earlier.
    WriteBank (threePrograms.replace ("0.5", "0.625"));
    Manager().RecallProgramAtIndex (1);
    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.625f);
    EXPECT_EQ (processor->getCurrentProgram(), 1);

    for (int index : { -1, 3, 99 })
    {
        SetParameter (*processor, Klavex::Volume, 0.0f);
        Manager().RecallProgramAtIndex (index);
        EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.0f) << index;
        EXPECT_EQ (processor->getCurrentProgram(), 1) << index;
    }

    // A listed program whose ID is no longer in the file changes nothing.
    WriteBank (BankWith ("<Program ID='4' Name='Other'/>"));
    // Index 2 still lists ID 12, which the new file lacks.
    Manager().RecallProgramAtIndex (2);
    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.0f);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
}

TEST_F (ProgramBank, ListsProgramsByIdWithDefaultsForMissingAttributes)
{
    // Only elements tagged exactly "Program" count. Favorite reads true for ' yes' and 'T' and
    // false for '0'. The list is ordered by ID, and the root tag here is "KLAVEX".
    StartWithBank (BankWith (
        "<Program ID='9' Name='Nine' Description='d' Favorite=' yes' ProgramChange='4'/>"
        "<Program ID='5' Name='Five' Favorite='0'/>"
        "<Program ID='0' Name='Zero'><Parameter ID='sld_Volume' Name='Volume' Value='0.5'/></Program>"
        "<program ID='1' Name='lower case tag'/>"
        "<Bank ID='3' Name='not a program'/>"
        "<Program ID='2' Name='Two' Favorite='T'/>"
        "<Program Name='NoId'>"
        "<Parameter ID='sld_Volume' Name='Volume' Value='0.75' ValueString='x'/><Other ID='y'/>"
        "</Program>",
        "KLAVEX"));

    const auto list = Manager().GetProgramList();
    ASSERT_EQ (list.size(), 5);
    // "NoId" reads as ID 0, which "Zero" has: it gets the next free ID, or recall would find
    // "Zero" in its place.
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 0, 2, 5, 9, 10 }));
    EXPECT_EQ (list[0].Name, "Zero");
    const auto& noId = list[4];
    EXPECT_EQ (noId.Name, "NoId");
    EXPECT_EQ (noId.Description, "");
    // A missing ProgramChange lists as 0, unlike the -1 that a save writes.
    EXPECT_EQ (noId.ProgramChange, 0);
    EXPECT_FALSE (noId.Favorite);
    // Only the Parameter entry is listed; the Other element is skipped.
    ASSERT_EQ (noId.parameters.size(), 1);
    EXPECT_EQ (noId.parameters[0].paramID, "sld_Volume");
    EXPECT_EQ (noId.parameters[0].paramName, "Volume");
    EXPECT_FLOAT_EQ (noId.parameters[0].value, 0.75f);
    EXPECT_EQ (noId.parameters[0].valueString, "x");
    EXPECT_TRUE (list[1].Favorite);
    EXPECT_FALSE (list[2].Favorite);
    EXPECT_EQ (list[3].Description, "d");
    EXPECT_TRUE (list[3].Favorite);
    EXPECT_EQ (list[3].ProgramChange, 4);

    // Start-up recalled program "Zero"; "NoId" recalls its own values.
    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.5f);
    Manager().RecallProgramAtIndex (4);
    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.75f);
}

TEST_F (ProgramBank, NewProgramsContinueFromTheLargestId)
{
    StartWithBank (threePrograms);
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 3, 7, 12 }));
    // Index 3 is returned, and the new ID is 13.
    EXPECT_EQ (Manager().SaveProgram ("Next"), 3);
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 3, 7, 12, 13 }));

    // An ID that cannot grow any further makes the save fail rather than wrap around.
    WriteBank (BankWith ("<Program ID='2147483647' Name='Top'/>"));
    ASSERT_TRUE (Manager().LoadProgramBankFromFile());
    const auto before = FileBytes (Bank());
    EXPECT_EQ (Manager().SaveProgram ("Beyond"), -1);
    EXPECT_EQ (FileBytes (Bank()), before);
}

TEST_F (ProgramBank, ProgramNames)
{
    StartWithBank (threePrograms);
    EXPECT_EQ (processor->getProgramName (0), "Three");
    EXPECT_EQ (processor->getProgramName (2), "Twelve");
    // An index past the list gives "Empty Program", and -1 gives an empty name.
    EXPECT_EQ (processor->getProgramName (5), "Empty Program");
    EXPECT_EQ (processor->getProgramName (-1), "");

    WriteBank (BankWith (""));
    // A bank with no programs still loads; every name then reads as the not-loaded text.
    ASSERT_TRUE (Manager().LoadProgramBankFromFile()); // a bank without programs still loads
    EXPECT_EQ (processor->getNumPrograms(), 0);
    for (int index : { -1, 0, 5 })
        EXPECT_EQ (processor->getProgramName (index), "PROGRAMS NOT LOADED!") << index;
}

TEST_F (ProgramBank, RenameChangesOnlyTheNameAndMakesNoBackup)
{
    StartWithBank (threePrograms);
    ASSERT_FALSE (Backup().exists());

    // The new name is stored trimmed, and the program's ID stays 7.
    processor->changeProgramName (1, "  Renamed ");
    EXPECT_EQ (processor->getProgramName (1), "Renamed");
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 3, 7, 12 }));
    EXPECT_EQ (ParseFile (Bank())->getChildByAttribute ("ID", "7")->getStringAttribute ("Name"), "Renamed");
    EXPECT_FALSE (Backup().exists());

    // An index outside the list renames nothing (it would otherwise hit whatever has ID 0).
    const auto before = FileBytes (Bank());
    // With three programs, index 7 is outside the list.
    EXPECT_FALSE (Manager().ChangeProgramName (7, "Nowhere"));
    EXPECT_FALSE (Manager().ChangeProgramName (1, " \t ")) << "an empty name";
    EXPECT_EQ (FileBytes (Bank()), before);
}

TEST_F (ProgramBank, DeletingRemovesOnlyTheGivenProgramAndNamesTheOneInItsPlace)
{
    // index is the program to delete, next is the index returned (the program now in its place),
    // and left holds the IDs that remain.
    struct Case { int index; int next; juce::Array<int> left; };
    const Case cases[] = {
        { 0, 0, { 7, 12 } },
        { 1, 1, { 3, 12 } },
        { 2, 1, { 3, 7 } }, // the last one: the new last takes its place
    };
    for (const auto& c : cases)
    {
        StartWithBank (threePrograms);
        EXPECT_EQ (Manager().DeleteProgram (c.index), c.next) << c.index;
        EXPECT_EQ (ListedIds(), c.left) << c.index;
    }
    // Deleting makes no backup.
    EXPECT_FALSE (Backup().exists());

    const auto before = FileBytes (Bank());
    // After the last case two programs remain, so 2 is already outside the list.
    for (int index : { -1, 2, 9 })
        EXPECT_EQ (Manager().DeleteProgram (index), -1) << index;
    EXPECT_EQ (FileBytes (Bank()), before);
}

TEST_F (ProgramBank, DeletingTheLastProgramLeavesADefaultProgram)
{
    StartWithBank (BankWith ("<Program ID='4' Name='Only'>"
                             "<Parameter ID='sld_Volume' Name='Volume' Value='0.25'/></Program>"));
    SetAllParameters (0.5f);
    // The only program deleted: a default program with ID 0 replaces it, and every parameter
    // returns to its default even though all were set to 0.5.
    EXPECT_EQ (Manager().DeleteProgram (0), 0);

    ASSERT_EQ (processor->getNumPrograms(), 1);
    EXPECT_EQ (processor->getProgramName (0), "DEFAULT PROGRAM");
    EXPECT_EQ (ListedIds(), juce::Array<int> ({ 0 }));
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const float defaultValue = processor->getParameters()[i]->getDefaultValue();
        EXPECT_FLOAT_EQ (Value (i), defaultValue) << i;
        EXPECT_FLOAT_EQ (Manager().GetProgramList()[0].parameters[i].value, defaultValue) << i;
    }
}

TEST_F (ProgramBank, FactoryReloadBacksUpTheUserBank)
{
    StartWithBank (threePrograms);
    const auto user = FileBytes (Bank());
    // The user bank must be kept as the backup before the factory bytes replace it.
    Manager().ReloadFactoryBank();
    EXPECT_EQ (FileBytes (Backup()), user);
    EXPECT_EQ (FileBytes (Bank()), FactoryBankBytes());
    EXPECT_EQ (processor->getNumPrograms(), 11);
}
