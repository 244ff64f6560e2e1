/*
 * Lists the program files an import must refuse, for tests to run one by one. Program, Entry and
 * ProgramFileText build well-formed text from parts, so each Case can change exactly one thing.
 * Cases returns them, each with a writer that puts the damaged file at a given path and a piece of
 * text the refusal's reason must contain. Writers that need the path free delete whatever is there
 * first.
 */
#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

// Program files that must be refused, each with a word of the reason the user is given.
namespace DamagedProgramFiles
{
// Always ID 3 and name "Funky"; attributes go before the closing bracket, so passing "" leaves a
// trailing space, which XML allows.
inline juce::String Program (const juce::String& attributes, const juce::String& entries)
{
    return "<Program ID=\"3\" Name=\"Funky\" " + attributes + ">" + entries + "</Program>";
}

inline juce::String Entry (const juce::String& id, const juce::String& value)
{
    // Quotes are added around id and value but nothing is escaped, so a case can place raw text
    // such as "0.5x" or "nan" into Value.
    return "<Parameter ID=\"" + id + "\" Name=\"x\" Value=\"" + value + "\"/>";
}

// The default is the format version the good cases use; passing "" gives a root with no version at
// all.
inline juce::String ProgramFileText (const juce::String& programs, const juce::String& rootAttributes = "FormatVersion=\"1\"")
{
    return "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<KlavexProgram " + rootAttributes + ">" + programs + "</KlavexProgram>";
}

struct Case
{
    const char* name;
    // Writes the damaged file (the folder of the test is the file's parent).
    std::function<bool (const juce::File&)> write;
    const char* reason; // a part of the reason given
};

// No Unicode and no header bytes, line endings left as given (nullptr), so the bytes on disk are
// exactly the text.
inline bool Text (const juce::File& file, const juce::String& text) { return file.replaceWithText (text, false, false, nullptr); }

inline std::vector<Case> Cases()
{
    // One in-range parameter shared by cases whose fault lies elsewhere, so the only thing wrong
    // is what the case names.
    const auto good = Entry ("sld_Volume", "0.5");
    return {
        { "Empty", [] (const juce::File& f) { return f.deleteFile() && f.create(); }, "not well-formed" },
        { "NotXml", [] (const juce::File& f) { return Text (f, "Funky,0.5,0.7\nsld_Volume=1\n"); }, "not well-formed" },
        { "CutOff", [good] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", good)).dropLastCharacters (20)); }, "not well-formed" },
        { "WrongRoot", [good] (const juce::File& f) { return Text (f, "<Preset FormatVersion=\"1\">" + Program ("", good) + "</Preset>"); },
          "not a Klavex program file" },
        { "NoVersion", [good] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", good), "")); }, "no format version" },
        { "VersionNotANumber", [good] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", good), "FormatVersion=\"one\"")); },
          "format version" },
        { "VersionZero", [good] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", good), "FormatVersion=\"0\"")); },
          "format version" },
        { "NoProgram", [] (const juce::File& f) { return Text (f, ProgramFileText ("<Parameter ID=\"sld_Volume\" Value=\"1\"/>")); },
          "holds no program" },
        { "ValueAboveOne", [] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", Entry ("sld_DelayTime", "1.5")))); },
          "outside 0 to 1" },
        { "ValueNegative", [] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", Entry ("sld_DelayTime", "-0.25")))); },
          "outside 0 to 1" },
        { "ValueNotANumber", [] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", Entry ("sld_DelayTime", "nan")))); },
          "not a number" },
        { "ValueHalfANumber", [] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", Entry ("sld_DelayTime", "0.5x")))); },
          "not a number" },
        { "ValueMissing", [] (const juce::File& f) {
              // The Value attribute is absent, not empty or unreadable, which must give its own
              // reason.
              return Text (f, ProgramFileText (Program ("", "<Parameter ID=\"sld_DelayTime\" Name=\"Delay Time\"/>"))); },
          "no value" },
        { "ValueHuge", [] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", Entry ("sld_DelayTime", "1e999")))); },
          "not a number" },
        { "ProgramChangeOutOfRange", [good] (const juce::File& f) { return Text (f, ProgramFileText (Program ("ProgramChange=\"300\"", good))); },
          "MIDI program number" },
        { "OnlyUnknownParameters", [] (const juce::File& f) { return Text (f, ProgramFileText (Program ("", Entry ("sld_Cowbell", "0.5")))); },
          "no setting" },
        // One bad program of two: the whole file is refused, the good one is not imported alone.
        { "SecondProgramBad", [good] (const juce::File& f) {
              // The first program alone would import; the value 2 in the second must refuse the
              // whole file.
              return Text (f, ProgramFileText (Program ("", good) + Program ("", Entry ("sld_Volume", "2")))); },
          "outside 0 to 1" },
        { "DeepNesting", [] (const juce::File& f) {
              // 5000 opening tags with no closing ones; the expected reason is the depth, so the
              // depth check must answer before the parser notices the file never closes.
              juce::String deep;
              for (int i = 0; i < 5000; ++i)
                  deep << "<a>";
              return Text (f, ProgramFileText (deep)); },
          "nested deeper" },
        { "EntityDeclaration", [] (const juce::File& f) {
              // The root is otherwise valid, so only the internal entity declaration can be the
              // reason.
              return Text (f, "<?xml version=\"1.0\"?><!DOCTYPE x [<!ENTITY e \"e\">]><KlavexProgram FormatVersion=\"1\"/>"); },
          "declaration" },
        // Sparse: the size alone refuses it, nothing is read.
        { "Huge", [] (const juce::File& f) {
              // A valid small file first, so the stream below opens an existing file to extend.
              if (! Text (f, ProgramFileText ("")))
                  return false;
              juce::FileOutputStream out (f);
              // Seeking to 65 MiB and writing one byte leaves a file of 65 MiB plus one byte,
              // mostly holes, which the size check must refuse.
              return out.openedOk() && out.setPosition (65 * 1024 * 1024) && out.writeByte (' '); },
          "larger than" },
        { "Folder", [] (const juce::File& f) { return f.deleteFile() && f.createDirectory().wasOk(); }, "folder" },
    };
}
} // namespace DamagedProgramFiles
