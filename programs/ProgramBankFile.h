#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// How a program bank lives on disk. Every write goes to a temporary file beside the target that
// then replaces it, so a crash or a full disk never leaves half a bank behind.
namespace ProgramBankFile
{
// The bank's text form: declaration, empty line, two-blank indent, CR LF, attributes wrapped
// past 60 columns. The factory bank resource is laid out the same way.
juce::String ToText (const juce::XmlElement& root);

bool WriteAtomically (const juce::File& target, const void* data, size_t numBytes);
bool WriteXml (const juce::File& target, const juce::XmlElement& root);
// False when `source` cannot be read (or is not a regular file of a bank's size) or `target`
// cannot be written.
bool CopyAtomically (const juce::File& source, const juce::File& target);

enum class Status
{
    readable, // parsed, root tag is ours
    missing,  // no file
    damaged,  // not a regular file, too large, too deeply nested or not well-formed XML
    foreign   // well-formed XML with another root tag
};

struct Document
{
    Status status = Status::missing;
    std::unique_ptr<juce::XmlElement> root; // only when readable
    juce::String problem;                   // what is wrong, when damaged
};

// The root tag is compared with `tagName` ignoring case.
Document Read (const juce::File& bankFile, const juce::String& tagName);

// Moves an unreadable bank out of the way (to "<bank>.corrupt", or a numbered sibling when that
// is taken) so that nothing written afterwards can destroy it. Returns false when it could not.
bool SetAside (const juce::File& bankFile);

// The C library's leading-integer rule (blanks, sign, digits; 0 when there is no number), with
// values beyond the int range clamped instead of overflowing.
int ParseLeadingInt (const juce::String& text);

// The first child whose "ID" attribute text is `id` in decimal, whatever its tag.
juce::XmlElement* FindChildWithId (const juce::XmlElement& root, int id);
} // namespace ProgramBankFile
