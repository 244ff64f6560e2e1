/*
 * Imports and exports program and bank files, and gives names a number so they stay distinct. Read
 * loads the bytes through the untrusted-XML reader and parses them. It then refuses text cut off
 * before the root's end and hands the tree to Check. Check tests the root tag and format version
 * and rebuilds every <Program> through CheckProgram into a fresh element that holds only known
 * parameters. A single bad program refuses the whole file. ProgramDocument and BankDocument wrap
 * programs for export under the current format version, and Write stores them atomically.
 * UniqueNames keeps every name it has handed out, plus a next number for each base name.
 */
#include "programs/ProgramFile.h"

#include "core/Parameters.h"
#include "core/UntrustedXml.h"
#include "programs/ProgramBankFile.h"
#include "programs/ProgramValues.h"

#include <algorithm>
#include <cmath>

namespace ProgramFile
{
const char* const programExtension = ".klavex";
const char* const bankExtension = ".klavexbank";
const char* const programRootTag = "KlavexProgram";
const char* const bankRootTag = "KlavexBank";

namespace
{
// Accepted on import without any FormatVersion attribute; the versioned tags above are what export
// writes.
const char* const plainBankRootTag = "Klavex"; // the bank file's own root

// Names are shown on one line: line breaks, tabs and other control characters become blanks.
juce::String OneLine (const juce::String& text, int maxLength)
{
    juce::String cleaned;
    for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        cleaned << (*p < 0x20 || *p == 0x7F ? juce::juce_wchar (' ') : *p);
    // Tokens split on blanks and joined with single blanks, so "Funky\t\n  Bass" becomes "Funky
    // Bass". The trim comes after the cut because the cut can end on a blank.
    auto words = juce::StringArray::fromTokens (cleaned, " ", "");
    words.removeEmptyStrings();
    return words.joinIntoString (" ").substring (0, maxLength).trim();
}

// A format version: a whole decimal number from 1 on, as the text of the attribute.
bool ReadVersion (const juce::String& text, int& version)
{
    const auto trimmed = text.trim();
    // At most nine digits keeps getIntValue inside the int range. A leading sign, a decimal point
    // and "0" are refused, while surrounding blanks are not. Check only needs the text to pass; it
    // does not compare the value.
    if (trimmed.isEmpty() || trimmed.length() > 9 || ! trimmed.containsOnly ("0123456789"))
        return false;
    version = trimmed.getIntValue();
    return version >= 1;
}

// Either program is set and problem is empty, or program is null and problem says why.
struct ProgramCheck
{
    std::unique_ptr<juce::XmlElement> program;
    juce::String problem;
};

ProgramCheck CheckProgram (const juce::XmlElement& source, const juce::String& fallbackName)
{
    ProgramCheck result;
    const auto refuse = [&result] (const juce::String& problem) {
        result.problem = problem;
        result.program.reset();
        return std::move (result);
    };

    // The name falls back from the Name attribute to the caller's fallback name (Read passes the
    // file name without extension) and then to a fixed name. Each step is made single-line and cut
    // to maxNameLength.
    auto name = OneLine (source.getStringAttribute ("Name"), maxNameLength);
    if (name.isEmpty())
        name = OneLine (fallbackName, maxNameLength);
    if (name.isEmpty())
        name = "Imported Program";
    const auto quoted = "\"" + name + "\"";

    // -1 when the attribute is absent. A present value must be a whole number in -1..127, so
    // "12.5" or "128" refuses the program.
    int programChange = -1;
    if (source.hasAttribute ("ProgramChange"))
    {
        const auto text = source.getStringAttribute ("ProgramChange");
        const auto number = ProgramValues::WholeNumber (text);
        if (! number || *number != std::floor (*number) || *number < -1.0 || *number > 127.0)
            return refuse ("the program " + quoted + " has the MIDI program number \"" + text.substring (0, 20)
                           + "\", which is not a whole number from -1 to 127");
        programChange = static_cast<int> (*number);
    }

    // The copy is rebuilt from scratch, so only these attributes and recognised Parameter children
    // carry over. The ID is always 0, whatever the source said.
    result.program = std::make_unique<juce::XmlElement> ("Program");
    auto& program = *result.program;
    program.setAttribute ("ID", 0);
    program.setAttribute ("Name", name);
    program.setAttribute ("Description", source.getStringAttribute ("Description").substring (0, maxDescriptionLength));
    program.setAttribute ("Favorite", source.getBoolAttribute ("Favorite", false) ? 1 : 0);
    program.setAttribute ("ProgramChange", programChange);

    // Parameters with unknown IDs are skipped silently. A known parameter with a missing,
    // non-numeric, infinite or out-of-range value refuses the whole program instead.
    int known = 0;
    for (auto* entry : source.getChildWithTagNameIterator ("Parameter"))
    {
        const int index = Klavex::getParameterIndexFromID (entry->getStringAttribute ("ID"));
        if (index < 0)
            continue; // another version's parameter: left out
        const auto& row = Klavex::Parameters[index];
        const juce::String parameterName (row.paramName);
        if (! entry->hasAttribute ("Value"))
            return refuse ("the program " + quoted + " gives " + parameterName + " no value");
        const auto text = entry->getStringAttribute ("Value");
        const auto value = ProgramValues::WholeNumber (text);
        // The first 20 characters of the value, with "..." added when the text is longer, for the
        // messages below.
        const auto shown = "\"" + text.substring (0, 20) + (text.length() > 20 ? "...\"" : "\"");
        if (! value || ! std::isfinite (*value))
            return refuse ("the program " + quoted + " gives " + parameterName + " the value " + shown
                           + ", which is not a number");
        if (*value < 0.0 || *value > 1.0)
            return refuse ("the program " + quoted + " gives " + parameterName + " the value " + shown
                           + ", outside 0 to 1");
        auto* copy = program.createNewChildElement ("Parameter");
        copy->setAttribute ("ID", row.paramID);
        copy->setAttribute ("Name", parameterName);
        copy->setAttribute ("Value", text.trim()); // the very text: recalled, it gives the same float
        if (entry->hasAttribute ("ValueString"))
            copy->setAttribute ("ValueString", OneLine (entry->getStringAttribute ("ValueString"), 64));
        ++known;
    }
    // A program whose parameters are all unknown is refused rather than imported empty.
    if (known == 0)
        return refuse ("the program " + quoted + " holds no setting this version of Klavex knows");
    return result;
}
} // namespace

bool HasProgramFileExtension (const juce::File& file)
{
    return file.hasFileExtension (programExtension) || file.hasFileExtension (bankExtension);
}

// Tags are compared exactly here, case included. The program count is checked before each program,
// so the file is refused on reaching maxPrograms + 1. Children other than <Program> are ignored. A
// program file may also hold several programs; only isBank tells the two kinds apart.
Contents Check (const juce::XmlElement& root, const juce::String& name)
{
    Contents contents;
    const auto refuse = [&contents] (const juce::String& problem) {
        // Clearing drops programs already accepted, so a refused file returns none.
        contents.programs.clear();
        contents.problem = problem;
        return std::move (contents);
    };

    const auto tag = root.getTagName();
    const bool programFile = tag == programRootTag;
    contents.isBank = tag == bankRootTag || tag == plainBankRootTag;
    if (! programFile && ! contents.isBank)
        return refuse ("it is not a Klavex program file (it holds <" + tag.substring (0, 40) + ">)");
    if (tag != plainBankRootTag)
    {
        int version = 0;
        if (! root.hasAttribute ("FormatVersion"))
            return refuse ("it has no format version");
        if (! ReadVersion (root.getStringAttribute ("FormatVersion"), version))
            return refuse ("its format version \"" + root.getStringAttribute ("FormatVersion").substring (0, 20)
                           + "\" is not a whole number from 1 on");
    }

    int count = 0;
    for (auto* source : root.getChildWithTagNameIterator ("Program"))
    {
        if (++count > maxPrograms)
            return refuse ("it holds more than " + juce::String (maxPrograms) + " programs");
        auto checked = CheckProgram (*source, name);
        if (checked.program == nullptr)
            return refuse (checked.problem);
        contents.programs.add (checked.program.release());
    }
    if (contents.programs.isEmpty())
        return refuse ("it holds no program");
    return contents;
}

Contents Read (const juce::File& file)
{
    Contents contents;
    const auto bytes = UntrustedXml::ReadFile (file);
    // Missing and unreadable files get short messages. Other reader messages have the full path
    // replaced by "it", since the user has just picked the file.
    if (bytes.problem != UntrustedXml::Problem::none)
    {
        // The reader's messages name the file; the user has just picked it.
        contents.problem = bytes.problem == UntrustedXml::Problem::missing      ? juce::String ("it does not exist")
                           : bytes.problem == UntrustedXml::Problem::unreadable ? juce::String ("it may not be read")
                                                                               : bytes.message.replace (file.getFullPathName(), "it");
        return contents;
    }
    const auto parsed = UntrustedXml::Parse (bytes.data.getData(), bytes.data.getSize());
    if (parsed.root == nullptr)
    {
        contents.problem = parsed.message.isNotEmpty() ? parsed.message : juce::String ("it cannot be read");
        return contents;
    }
    // The framework's parser takes a file cut off after a complete program for a whole one: the
    // end of the root must be there (a comment may follow it).
    const auto text = juce::String::createStringFromData (bytes.data.getData(), static_cast<int> (bytes.data.getSize())).trimEnd();
    const auto tag = parsed.root->getTagName();
    // For example, a bank cut off right after "</Program>" parses but does not end in
    // "</KlavexBank>" and is refused. A root with no children may close itself with "/>".
    if (! text.endsWith ("</" + tag + ">") && ! text.endsWith ("-->") && ! (parsed.root->getNumChildElements() == 0 && text.endsWith ("/>")))
    {
        contents.problem = "the XML is not well-formed (it is cut off before the end of <" + tag.substring (0, 40) + ">)";
        return contents;
    }
    return Check (*parsed.root, file.getFileNameWithoutExtension());
}

// The program is copied, so the caller keeps its own element.
std::unique_ptr<juce::XmlElement> ProgramDocument (const juce::XmlElement& program)
{
    auto document = std::make_unique<juce::XmlElement> (programRootTag);
    document->setAttribute ("FormatVersion", formatVersion);
    document->addChildElement (new juce::XmlElement (program));
    return document;
}

// Only the <Program> children are copied; the source root's attributes and any other children are
// left behind.
std::unique_ptr<juce::XmlElement> BankDocument (const juce::XmlElement& bankRoot)
{
    auto document = std::make_unique<juce::XmlElement> (bankRootTag);
    document->setAttribute ("FormatVersion", formatVersion);
    for (auto* program : bankRoot.getChildWithTagNameIterator ("Program"))
        document->addChildElement (new juce::XmlElement (*program));
    return document;
}

bool Write (const juce::File& target, const juce::XmlElement& document)
{
    return ProgramBankFile::WriteXml (target, document);
}

namespace
{
// "Funky 7" is "Funky" numbered 7; a name without a number of its own counts from 2.
void SplitNumber (const juce::String& name, juce::String& base, int& number)
{
    // Examples: "Funky 7" gives base "Funky" and number 8, the first one to try. "Funky" and
    // "Funky 007" keep the whole name as base, start at 2, and give "Funky 2" and "Funky 007 2".
    // The number must follow a blank that is not the first character and have one to six digits.
    base = name;
    number = 2;
    const int space = name.lastIndexOfChar (' ');
    const auto last = name.substring (space + 1);
    if (space > 0 && last.isNotEmpty() && last.length() <= 6 && last.containsOnly ("0123456789") && last[0] != '0')
    {
        base = name.substring (0, space);
        number = last.getIntValue() + 1;
    }
}
} // namespace

juce::String UniqueName (const juce::String& name, const juce::StringArray& taken)
{
    // Builds a one-off UniqueNames from the list, so the result is fresh against that list alone.
    UniqueNames names;
    for (const auto& each : taken)
        names.Take (each);
    return names.Claim (name);
}

juce::String UniqueNames::Claim (const juce::String& name)
{
    // The name itself is used when it is free. Each returned name enters taken, so claiming the
    // same name twice gives two different names.
    if (taken.insert (name).second)
        return name;
    juce::String base;
    int number = 2;
    SplitNumber (name, base, number);
    // Every number below the remembered one was taken when it was tried, and names only ever
    // become taken: counting on from it finds the same free number as counting from the start.
    auto& next = nextNumber[base];
    // Trace: with "Pad" and "Pad 2" taken, Claim ("Pad") tries from 2, skips "Pad 2", returns "Pad
    // 3" and remembers 4. A later Claim ("Pad 2") splits to 3 but starts at 4 and returns "Pad 4".
    number = std::max (number, next);
    for (;; ++number)
    {
        const auto candidate = base + " " + juce::String (number);
        if (taken.insert (candidate).second)
        {
            next = number + 1;
            return candidate;
        }
    }
}
} // namespace ProgramFile
