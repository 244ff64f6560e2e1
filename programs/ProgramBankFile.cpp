#include "programs/ProgramBankFile.h"

#include "core/UntrustedXml.h"

#include <climits>
#include <cstdlib>

namespace ProgramBankFile
{
juce::String ToText (const juce::XmlElement& root)
{
    // The framework's default text format is exactly the bank's: UTF-8 declaration followed by
    // an empty line, CR LF line ends, 60-column attribute wrap.
    return root.toString (juce::XmlElement::TextFormat());
}

bool WriteAtomically (const juce::File& target, const void* data, size_t numBytes)
{
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;
        out.flush(); // syncs to disk, so the rename below never exposes unwritten blocks
        if (out.getStatus().failed())
            return false;
    }
    // The stream does not report a short write of its buffered bytes (a full disk), so the
    // size decides whether the copy is whole.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (numBytes))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool WriteXml (const juce::File& target, const juce::XmlElement& root)
{
    const auto text = ToText (root).toStdString();
    return WriteAtomically (target, text.data(), text.size());
}

bool CopyAtomically (const juce::File& source, const juce::File& target)
{
    const auto bytes = UntrustedXml::ReadFile (source);
    if (bytes.problem != UntrustedXml::Problem::none)
        return false;
    return WriteAtomically (target, bytes.data.getData(), bytes.data.getSize());
}

Document Read (const juce::File& bankFile, const juce::String& tagName)
{
    Document document;
    auto parsed = UntrustedXml::ParseFile (bankFile);
    auto& root = parsed.root;
    if (parsed.problem == UntrustedXml::Problem::missing)
        return document;
    if (root == nullptr)
    {
        document.status = Status::damaged;
        document.problem = parsed.message;
    }
    else if (! root->getTagName().equalsIgnoreCase (tagName))
        document.status = Status::foreign;
    else
    {
        document.status = Status::readable;
        document.root = std::move (root);
    }
    return document;
}

bool SetAside (const juce::File& bankFile)
{
    const auto kept = bankFile.getSiblingFile (bankFile.getFileName() + ".corrupt").getNonexistentSibling (true);
    return bankFile.moveFileTo (kept);
}

int ParseLeadingInt (const juce::String& text)
{
    const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int> (value);
}

juce::XmlElement* FindChildWithId (const juce::XmlElement& root, int id)
{
    const juce::String wanted (id);
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("ID") == wanted)
            return child;
    return nullptr;
}
} // namespace ProgramBankFile
