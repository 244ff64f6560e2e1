/*
 * Checks how the processor saves and restores its state blob. The blob is a "VC2!" marker, a
 * little-endian length and one line of UTF-8 XML: a <Klavex> root holding a single <Program> of
 * parameter entries. The PluginState fixture wraps getStateInformation, setStateInformation and a
 * read of every parameter value. Each test sets values, then either saves a blob or builds one
 * with WrapStateText, restores it and compares the result. Foreign, damaged, truncated and deeply
 * nested blobs must change nothing, or only what they validly carry, and must leave the bank file
 * untouched; RestoreState reports what it recognised and set.
 */
#include "tests/StateBlob.h"
#include "tests/core/DamagedInput.h"
#include "tests/core/ProgramTestSupport.h"

#include <cstring>
#include <random>

namespace
{
struct PluginState : ProgramBankFixture
{
    void SetUp() override { Start(); }

    // Returns a fresh blob on each call, so a test can keep one and compare against it later.
    juce::MemoryBlock State() const
    {
        juce::MemoryBlock blob;
        processor->getStateInformation (blob);
        return blob;
    }

    // Goes through the host's entry point, which reports nothing back; tests that need the outcome
    // call RestoreState instead.
    void Restore (const juce::MemoryBlock& blob) const
    {
        processor->setStateInformation (blob.getData(), (int) blob.getSize());
    }

    // Normalised values in parameter index order, for exact before-and-after comparison.
    std::vector<float> Values() const
    {
        std::vector<float> values;
        for (auto* p : processor->getParameters())
            values.push_back (p->getValue());
        return values;
    }

    // Tells whether pumping the processor's messages delivers a "ProgramChanged" notice; the tests
    // expect one after restores that changed nothing as well.
    bool SentProgramChanged()
    {
        NewsCollector news (*processor);
        news.Pump();
        return news.messages.contains ("ProgramChanged");
    }
};

// Reads a blob back into XML through the framework's binary XML reader, which expects the wrapped
// format.
std::unique_ptr<juce::XmlElement> XmlOf (const juce::MemoryBlock& blob)
{
    return juce::AudioProcessor::getXmlFromBinary (blob.getData(), (int) blob.getSize());
}

// A minimal state with one program holding Volume at 0.25; the tag and root names can be varied to
// test case and spelling.
juce::String ProgramXml (const juce::String& attributes, const juce::String& tag = "Program",
                         const juce::String& root = "Klavex")
{
    return "<" + root + "><" + tag + " " + attributes + ">"
           + "<Parameter ID='sld_Volume' Name='Volume' Value='0.25'/></" + tag + "></" + root + ">";
}
} // namespace

TEST_F (PluginState, RoundTripsEveryParameterBitForBit)
{
    std::mt19937 random (7);
    for (int round = 0; round < 20; ++round)
    {
        for (int i = 0; i < Klavex::numParameters; ++i)
        {
            const auto* p = processor->getParameters()[i];
            const int steps = p->getNumSteps();
            // Discrete parameters only hold their steps; the others any value.
            const float v = p->isDiscrete() ? (float) (random() % (unsigned) steps) / (float) (steps - 1)
                                            : std::uniform_real_distribution<float> (0.0f, 1.0f) (random);
            // For a discrete parameter with 5 steps, a draw of 3 gives 3 / 4 = 0.75, a step it
            // holds exactly, so no rounding can spoil the bit-for-bit comparison below.
            SetParameter (*processor, i, v);
        }
        processor->setCurrentProgram ((int) (random() % 11));
        // The expected values are read after the recall, since recalling a program may change
        // them.
        const auto values = Values();
        const int index = processor->getCurrentProgram();
        const auto blob = State();

        // Zeroing every value and moving to the mirrored program (index 3 goes to 7) leaves all
        // the work to the restore; only index 5 maps to itself.
        SetAllParameters (0.0f);
        processor->setCurrentProgram (10 - index);
        Restore (blob);

        const auto restored = Values();
        // memcmp compares the raw float bits, so a difference in the sign of zero or in the last
        // bit fails the round.
        ASSERT_EQ (std::memcmp (restored.data(), values.data(), values.size() * sizeof (float)), 0) << round;
        EXPECT_EQ (processor->getCurrentProgram(), index);
    }
}

TEST_F (PluginState, BlobIsTheWrappedSingleLineProgram)
{
    processor->setCurrentProgram (3);
    SetParameter (*processor, Klavex::Overdrive, 0.1f);
    const auto blob = State();
    const auto* bytes = static_cast<const unsigned char*> (blob.getData());
    // More than 9 bytes means the 8-byte header, the trailing zero and at least one byte of text
    // are there before the fields are read.
    ASSERT_GT (blob.getSize(), 9u);
    EXPECT_EQ (std::memcmp (bytes, "VC2!", 4), 0);
    // The length counts the text without its zero: a 209-byte blob has 8 header bytes, 200 text
    // bytes and the zero, so the field holds 200.
    EXPECT_EQ (juce::ByteOrder::littleEndianInt (bytes + 4), (juce::uint32) blob.getSize() - 9);
    EXPECT_EQ (bytes[blob.getSize() - 1], 0);
    // The text starts right after the 8-byte header and runs up to the terminating zero checked
    // above.
    const juce::String text (juce::CharPointer_UTF8 ((const char*) bytes + 8));
    EXPECT_TRUE (text.startsWith ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Klavex StateVersion=\"2\">"));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));

    const auto xml = XmlOf (blob);
    ASSERT_EQ (xml->getNumChildElements(), 1); // no editor has given the instance a size yet
    const auto* program = xml->getChildElement (0);
    EXPECT_EQ (program->getTagName(), "Program");
    const juce::StringArray expected { "ID", "0", "Name", "Jiminet", "Description", "", "Favorite", "0",
                                       "ProgramChange", "-1", "ProgramIndex", "3" };
    // Names and values are compared pair by pair by position, so attribute order matters as well.
    ASSERT_EQ (program->getNumAttributes() * 2, expected.size());
    for (int i = 0; i < program->getNumAttributes(); ++i)
    {
        EXPECT_EQ (program->getAttributeName (i), expected[2 * i]);
        EXPECT_EQ (program->getAttributeValue (i), expected[2 * i + 1]);
    }
    // One child per parameter, in table order, each carrying the table's ID and name.
    ASSERT_EQ (program->getNumChildElements(), Klavex::numParameters);
    for (int i = 0; i < Klavex::numParameters; ++i)
    {
        const auto* entry = program->getChildElement (i);
        EXPECT_EQ (entry->getStringAttribute ("ID"), juce::String (Klavex::Parameters[i].paramID));
        EXPECT_EQ (entry->getStringAttribute ("Name"), juce::String (Klavex::Parameters[i].paramName));
    }
    // The float 0.1f, widened to double and written with 16 significant digits, reads back to
    // exactly the same float.
    EXPECT_EQ (program->getChildElement (Klavex::Overdrive)->getStringAttribute ("Value"), "0.1000000014901161");
}

TEST_F (PluginState, ProgramNameFollowsTheCurrentIndex)
{
    // An index outside the list (the bank shrank since the recall) gives an empty name.
    ASSERT_EQ (Manager().SaveProgram ("Extra"), 11);
    processor->setCurrentProgram (11);
    EXPECT_EQ (XmlOf (State())->getChildElement (0)->getStringAttribute ("Name"), "Extra");
    // After the delete, the current index 11 points past the list, yet the state still records it.
    Manager().DeleteProgram (11);
    const auto xml = XmlOf (State());
    const auto* program = xml->getChildElement (0);
    EXPECT_EQ (program->getStringAttribute ("Name"), "");
    EXPECT_EQ (program->getStringAttribute ("ProgramIndex"), "11");
}

TEST_F (PluginState, StateMadeWithoutProgramsRestoresValuesButNotTheIndex)
{
    // A second data folder whose bank file holds no programs gives an instance with an empty list.
    TempDataFolder otherData;
    ASSERT_TRUE (otherData.File ("Klavex.programs").replaceWithText (BankWith ("")));
    KlavexAudioProcessor empty (otherData.Path());
    ASSERT_EQ (empty.getNumPrograms(), 0);
    SetParameter (empty, Klavex::Damper, 0.75f);
    juce::MemoryBlock blob;
    empty.getStateInformation (blob);
    const auto xml = XmlOf (blob);
    const auto* program = xml->getChildElement (0);
    EXPECT_EQ (program->getStringAttribute ("Name"), "PROGRAMS NOT LOADED!");
    EXPECT_EQ (program->getStringAttribute ("ProgramIndex"), "-1");

    processor->setCurrentProgram (4);
    // The Damper value is taken, but index -1 is not used, so program 4 stays selected.
    Restore (blob);
    EXPECT_FLOAT_EQ (Value (Klavex::Damper), 0.75f);
    EXPECT_EQ (processor->getCurrentProgram(), 4);
}

TEST_F (PluginState, AcceptsTagsInAnyCaseAndSkipsUnusableEntries)
{
    struct Case { juce::String xml; float volume; int index; };
    // In the last case the only sld_Volume entry is out of range and the other entry uses the
    // name, not the ID, so Volume keeps 1.0 while the index still applies.
    const Case cases[] = {
        { ProgramXml ("ProgramIndex='2'"), 0.25f, 2 },
        { ProgramXml ("ProgramIndex='5'", "program", "KLAVEX"), 0.25f, 5 },
        { ProgramXml ("ProgramIndex='11'"), 0.25f, 1 },  // outside the list: index kept
        { ProgramXml ("ProgramIndex='-3'"), 0.25f, 1 },
        { ProgramXml (""), 0.25f, 0 },                    // absent reads as 0
        { "<Klavex><Program ProgramIndex='2'><P ID='sld_Volume' Value='-0.5'/>"
          "<P ID='Volume' Value='0.5'/></Program></Klavex>", 1.0f, 2 },
    };
    for (const auto& c : cases)
    {
        // Each case starts from program 1 and Volume 1.0, so a kept index or value shows up as
        // exactly those.
        processor->setCurrentProgram (1);
        SetParameter (*processor, Klavex::Volume, 1.0f);
        Restore (WrapStateText (c.xml));
        EXPECT_FLOAT_EQ (Value (Klavex::Volume), c.volume) << c.xml;
        EXPECT_EQ (processor->getCurrentProgram(), c.index) << c.xml;
        EXPECT_TRUE (SentProgramChanged()) << c.xml;
    }
}

TEST_F (PluginState, BlobsThatAreNotOursChangeNothing)
{
    const auto good = WrapStateText (ProgramXml ("ProgramIndex='2'"));
    const char* const bareXml = "<Klavex><Program ProgramIndex='2'/></Klavex>";
    auto shortLength = good;
    *static_cast<juce::uint32*> (juce::addBytesToPointer (shortLength.getData(), 4)) = 0;
    auto badMagic = good;
    static_cast<char*> (badMagic.getData())[0] = 'X';

    const juce::MemoryBlock cases[] = {
        { good.getData(), 8 },           // no text at all
        { good.getData(), 4 },
        badMagic,
        shortLength,                     // a length of 0
        WrapStateText ("<Other><Program ProgramIndex='2'><Parameter ID='sld_Volume' Value='0.25'/></Program></Other>"),
        WrapStateText ("<Klavex><Bank ProgramIndex='2'><Parameter ID='sld_Volume' Value='0.25'/></Bank></Klavex>"),
        WrapStateText ("<Klavex><Program ProgramIndex='2'"),
        WrapStateText ("plain text"),
        juce::MemoryBlock (bareXml, strlen (bareXml)), // XML without the wrapper
    };
    for (const auto& blob : cases)
    {
        processor->setCurrentProgram (1);
        SetParameter (*processor, Klavex::Volume, 1.0f);
        // The bank file's bytes are taken before each restore, to show that a refused blob never
        // writes the bank.
        const auto bank = FileBytes (Bank());
        Restore (blob);
        EXPECT_FLOAT_EQ (Value (Klavex::Volume), 1.0f) << blob.toString();
        EXPECT_EQ (processor->getCurrentProgram(), 1) << blob.toString();
        EXPECT_EQ (FileBytes (Bank()), bank);
    }
    // A null pointer with size zero is refused the same way.
    processor->setStateInformation (nullptr, 0);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
}

TEST_F (PluginState, ALengthPastTheEndReadsOnlyTheBlob)
{
    // The length field claims far more text than the blob holds, and the blob ends in the first
    // byte of a two-byte character: only the bytes that are there may be read (the address
    // sanitizer build checks that), and the complete program before them is still restored.
    juce::MemoryOutputStream out;
    // The raw bytes are handed over directly, so the header and text are written by hand instead
    // of through WrapStateText.
    out.writeInt (0x21324356);
    out.writeInt (1 << 20);
    out << ProgramXml ("ProgramIndex='2'");
    out.writeByte ((char) 0xc3);
    processor->setCurrentProgram (1);
    SetParameter (*processor, Klavex::Volume, 1.0f);
    processor->setStateInformation (out.getData(), (int) out.getDataSize());
    EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.25f);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
}

TEST_F (PluginState, OnlyWholeNumbersInRangeAreRestored)
{
    // A damaged blob's values: each parameter without a usable entry keeps its value.
    struct Case
    {
        const char* value; // the Value attribute, or null for none
        float volume;
    };
    // Accepted are an optional sign, surrounding spaces, an exponent and the bounds 0 and 1;
    // refused are trailing characters, hex, nan, inf, overflow and anything outside 0 to 1.
    const Case cases[] = {
        { "0.25", 0.25f }, { " 0.5 ", 0.5f }, { "2.5e-1", 0.25f }, { "1", 1.0f }, { "0", 0.0f }, { "+.75", 0.75f },
        { "abc", 0.875f }, { "", 0.875f }, { nullptr, 0.875f }, { "0.5x", 0.875f }, { "0x1", 0.875f },
        { "nan", 0.875f }, { "inf", 0.875f }, { "1e999", 0.875f }, { "-0.25", 0.875f }, { "1.5", 0.875f },
        { "0.2.5", 0.875f }, { ".", 0.875f }, { "1e", 0.875f },
    };
    for (const auto& c : cases)
    {
        const juce::String value = c.value != nullptr ? " Value='" + juce::String (c.value) + "'" : juce::String();
        // Every parameter starts at 0.875, a value no accepted case produces, so 0.875 afterwards
        // means the entry was skipped.
        SetAllParameters (0.875f);
        const auto before = Values();
        const auto blob = WrapStateText ("<Klavex><Program><Parameter ID='sld_Volume'" + value + "/></Program></Klavex>");
        const auto restore = processor->RestoreState (blob.getData(), (int) blob.getSize());
        EXPECT_FLOAT_EQ (Value (Klavex::Volume), c.volume) << value;
        EXPECT_TRUE (restore.recognised) << value;
        // One parameter is set when the value was taken and none when it was refused.
        EXPECT_EQ (restore.parametersSet, c.volume == 0.875f ? 0 : 1) << value;
        // The other parameters have no entry in the blob and must keep their starting values
        // exactly.
        for (int i = 0; i < Klavex::numParameters; ++i)
        {
            if (i != Klavex::Volume)
            {
                ASSERT_EQ (Value (i), before[(size_t) i]) << "parameter " << i << " with" << value;
            }
        }
    }
}

TEST_F (PluginState, RestoreSaysWhatTheBlobCarried)
{
    struct Case
    {
        juce::MemoryBlock blob;
        bool recognised;
        int parametersSet;
        const char* problem;
    };
    // The processor's own state sets every parameter; an unknown ID or an empty root is still
    // recognised but sets none; each refusal gives its reason as text.
    const Case cases[] = {
        { State(), true, Klavex::numParameters, "" },
        { WrapStateText ("<Klavex><Program><Parameter ID='sld_Nothing' Value='0.5'/></Program></Klavex>"), true, 0, "" },
        { WrapStateText ("<Klavex/>"), true, 0, "" },
        { WrapStateText ("<Other/>"), false, 0, "its root element is <Other>, not <Klavex>" },
        { WrapStateText ("<Klavex><Program>"), false, 0, "the XML is not well-formed (unmatched tags)" },
        { WrapStateText (Nested (300, "<Klavex>", "</Klavex>")), false, 0, "the XML is nested deeper than 256 levels" },
        { juce::MemoryBlock ("VC2", 3), false, 0, "it is not in the plug-in state format" },
    };
    for (const auto& c : cases)
    {
        const auto restore = processor->RestoreState (c.blob.getData(), (int) c.blob.getSize());
        EXPECT_EQ (restore.recognised, c.recognised) << c.problem;
        EXPECT_EQ (restore.parametersSet, c.parametersSet) << c.problem;
        EXPECT_EQ (restore.problem, c.problem);
    }
}

TEST_F (PluginState, DeeplyNestedBlobsAreRefusedWithoutTouchingTheStack)
{
    // 30,000 levels (about 200 kB, which a host's project can carry) overflowed the stack of the
    // recursive parser.
    for (const auto& [open, close] : { std::pair<const char*, const char*> { "<Klavex>", "</Klavex>" },
                                       { "<Program x='>'>", "</Program>" }, { "<a>", "" } })
    {
        // The blob's 0.25 entry comes before the deep nesting, yet the whole blob must be refused,
        // so Volume keeps 0.875.
        SetParameter (*processor, Klavex::Volume, 0.875f);
        // The three shapes vary the nesting: repeated root tags, tags whose quoted attribute holds
        // a '>', and tags that are never closed.
        const auto blob = WrapStateText ("<Klavex><Program><Parameter ID='sld_Volume' Value='0.25'/>" + Nested (30000, open, close)
                                + "</Program></Klavex>");
        Restore (blob);
        EXPECT_FLOAT_EQ (Value (Klavex::Volume), 0.875f) << open;
        // A refused blob still sends the ProgramChanged notice.
        EXPECT_TRUE (SentProgramChanged());
    }
}
