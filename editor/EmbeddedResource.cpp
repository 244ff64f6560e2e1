#include "editor/EmbeddedResource.h"

#include "ui/UIResources.h"

// The interface framework owns the resource-name rule and the table of embedded files.
juce::String EmbeddedResource::resourceNameFor (const juce::String& fileName)
{
    return QelResources::toResourceName (fileName);
}

EmbeddedResource EmbeddedResource::find (const juce::String& fileName)
{
    if (fileName.isEmpty())
        return {};

    const auto bytes = QelResources::findEmbedded (resourceNameFor (fileName));
    return bytes.isValid() ? EmbeddedResource { bytes.data, bytes.size } : EmbeddedResource {};
}
