#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <unordered_map>
#include <unordered_set>

// Program files, for giving sounds to other players: one program ("Name.klavex") or a whole bank
// ("Name.klavexbank"), each the bank's own "Program" elements inside a root that carries a format
// version:
//
//   <KlavexProgram FormatVersion="1"> <Program ID=".." Name=".." ...> <Parameter .../> </Program> </KlavexProgram>
//   <KlavexBank FormatVersion="1"> <Program .../> <Program .../> </KlavexBank>
//
// A program bank itself ("Klavex.programs" or its backup, root "Klavex", no version) reads as a
// bank file too. Files come from anyone: they are read through the untrusted-input reader (size
// and nesting limited) and every program is checked before anything of it reaches the bank. A
// file of a later format version loads when its programs are readable; what this version does not
// know (attributes, elements, parameter IDs) is left out.
namespace ProgramFile
{
constexpr int formatVersion = 1;
// More programs than a bank may sensibly hold; a file with more is refused.
constexpr int maxPrograms = 10000;
// Longer names and descriptions are cut; the name entry takes 32 characters.
constexpr int maxNameLength = 32;
constexpr int maxDescriptionLength = 1000;

extern const char* const programExtension; // ".klavex"
extern const char* const bankExtension;    // ".klavexbank"
extern const char* const programRootTag;   // "KlavexProgram"
extern const char* const bankRootTag;      // "KlavexBank"

// Whether a dropped file looks like one of ours (by its extension, letter case aside).
bool HasProgramFileExtension (const juce::File& file);

struct Contents
{
    // Clean copies of the file's programs, in file order: the bank's attributes ("ID", "Name",
    // "Description", "Favorite", "ProgramChange") and one "Parameter" entry ("ID", "Name",
    // "Value", "ValueString" when there is one) per entry of a known parameter, the value's text
    // exactly as in the file so that it recalls the very same number.
    juce::OwnedArray<juce::XmlElement> programs;
    bool isBank = false;  // the root was a bank's
    juce::String problem; // why the file was refused, in words for the user; empty when it reads

    bool Readable() const { return problem.isEmpty(); }
};

// Reads and checks a program or bank file; a file with one bad program is refused whole.
Contents Read (const juce::File& file);
// The same checks on a document already parsed (`name` stands for the file in messages and gives
// a nameless program its name).
Contents Check (const juce::XmlElement& root, const juce::String& name);

// The documents written on export: copies of the bank's elements inside a versioned root.
std::unique_ptr<juce::XmlElement> ProgramDocument (const juce::XmlElement& program);
std::unique_ptr<juce::XmlElement> BankDocument (const juce::XmlElement& bankRoot);

// Writes a document as the bank is written (a temporary file that then replaces the target).
bool Write (const juce::File& target, const juce::XmlElement& document);

// `name` when no program in `taken` has it, else the name with the first free number from 2 on
// ("Funky 2", "Funky 3"); a name that already ends in a number counts on from it.
juce::String UniqueName (const juce::String& name, const juce::StringArray& taken);

// The same rule for many names in a row (an import): each name claimed is taken from then on, and
// the next number to try is remembered per name, so that thousands of programs of one name are
// numbered without counting up from 2 for each.
class UniqueNames
{
public:
    void Take (const juce::String& name) { taken.insert (name); }
    juce::String Claim (const juce::String& name);

private:
    std::unordered_set<juce::String> taken;
    std::unordered_map<juce::String, int> nextNumber;
};
} // namespace ProgramFile
