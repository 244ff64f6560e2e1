#include "editor/EmbeddedResource.h"

#include <BinaryData.h>

juce::String EmbeddedResource::resourceNameFor (const juce::String& fileName)
{
    return fileName.replaceCharacter ('.', '_').removeCharacters ("-");
}

EmbeddedResource EmbeddedResource::find (const juce::String& fileName)
{
    if (fileName.isEmpty())
        return {};

    int size = 0;
    const auto* data = BinaryData::getNamedResource (resourceNameFor (fileName).toRawUTF8(), size);
    return { data, data != nullptr ? size : 0 };
}
