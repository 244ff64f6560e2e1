#include "core/PluginProcessor.h"
#include "core/UntrustedXml.h"
#include "programs/ProgramBankFile.h"
#include "programs/ProgramManager.h"
#include "programs/ProgramValues.h"

#include <algorithm>

namespace
{
const juce::String stateTagName ("Klavex"); // the program bank's root name
// The state's version. 1: the root and its "Program" (no version attribute); 2: an "Editor"
// element follows with the editor's size, which readers of version 1 pass over.
constexpr int stateVersion = 2;
const juce::String editorTagName ("Editor");

// The host's binary XML wrapper: "VC2!", the text length, the text, a zero byte. Only the bytes
// the host handed over are read (the length field may claim more), and they are decoded as bytes
// from outside: a multi-byte character cut off at the end must not become a string whose last
// character runs past its terminator.
std::unique_ptr<juce::XmlElement> ReadStateXml (const void* data, int sizeInBytes, juce::String& problem)
{
    constexpr juce::uint32 magic = 0x21324356;
    if (data == nullptr || sizeInBytes <= 8 || juce::ByteOrder::littleEndianInt (data) != magic)
    {
        problem = "it is not in the plug-in state format";
        return {};
    }
    const auto length = static_cast<int> (juce::ByteOrder::littleEndianInt (juce::addBytesToPointer (data, 4)));
    if (length <= 0)
    {
        problem = "its length field is not positive";
        return {};
    }
    auto parsed = UntrustedXml::Parse (juce::addBytesToPointer (data, 8), static_cast<size_t> (std::min (length, sizeInBytes - 8)));
    problem = parsed.message;
    return std::move (parsed.root);
}

juce::XmlElement* FirstProgramElement (const juce::XmlElement& root)
{
    for (auto* child : root.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Program"))
            return child;
    return nullptr;
}
} // namespace

void KlavexAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    const int index = programManager != nullptr ? programManager->currentIndex.load() : -1;
    const int count = programManager != nullptr ? programManager->GetNumPrograms() : 0;
    juce::String name;
    if (count == 0)
        name = "PROGRAMS NOT LOADED!";
    else if (juce::isPositiveAndBelow (index, count))
        name = programManager->GetProgramName (index);

    juce::XmlElement root (stateTagName);
    auto* program = root.createNewChildElement ("Program");
    program->setAttribute ("ID", 0);
    program->setAttribute ("Name", name);
    program->setAttribute ("Description", juce::String());
    program->setAttribute ("Favorite", 0);
    program->setAttribute ("ProgramChange", -1);
    program->setAttribute ("ProgramIndex", index);
    ProgramValues::Store (*program, getParameters());

    root.setAttribute ("StateVersion", stateVersion);
    if (const int zoom = editorZoomPercent.load(); zoom != 0)
        root.createNewChildElement (editorTagName)->setAttribute ("Zoom", zoom);

    copyXmlToBinary (root, destData);
}

void KlavexAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    RestoreState (data, sizeInBytes);
}

KlavexAudioProcessor::StateRestore KlavexAudioProcessor::RestoreState (const void* data, int sizeInBytes)
{
    StateRestore restore;
    const auto xml = ReadStateXml (data, sizeInBytes, restore.problem);
    if (getEngine() == nullptr)
        return restore;

    if (xml != nullptr && ! xml->getTagName().equalsIgnoreCase (stateTagName))
        restore.problem = "its root element is <" + xml->getTagName() + ">, not <" + stateTagName + ">";
    else if (xml != nullptr)
    {
        restore.recognised = true;
        if (auto* program = FirstProgramElement (*xml))
        {
            const int index = ProgramBankFile::ParseLeadingInt (program->getStringAttribute ("ProgramIndex"));
            if (programManager != nullptr && juce::isPositiveAndBelow (index, programManager->GetNumPrograms()))
                programManager->currentIndex = index;
            // Unknown IDs and values that are not numbers in range are passed over: each
            // parameter without a usable entry keeps its value.
            restore.parametersSet = ProgramValues::Apply (*program, getParameters(), ProgramValues::ValueRule::stateBlob);
        }
        // A size outside the editor's range or no number at all is passed over; a state without
        // one (older versions) leaves the size as it is.
        if (auto* editor = xml->getChildByName (editorTagName))
        {
            const auto text = editor->getStringAttribute ("Zoom").trim();
            const int zoom = text.containsOnly ("0123456789") ? ProgramBankFile::ParseLeadingInt (text) : 0;
            if (zoom >= minimumEditorZoom && zoom <= maximumEditorZoom)
                editorZoomPercent = zoom;
        }
    }
    // Also after a blob that restored nothing: the editor then shows what is really current.
    editorNews.ProgramChanged();
    // The values the blob did not hold are kept, and a host that had none of them must learn them.
    ReportEveryValueToAnLv2Host();
    return restore;
}
