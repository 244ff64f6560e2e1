#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>

#include "editor/QelHtmlTextEdit.h"

namespace HtmlTest
{
// A PNG picture of one colour, kept for the whole run: the image cache knows pictures by the
// address of their bytes.
inline const juce::MemoryBlock& pngPicture (int width, int height, juce::Colour colour)
{
    static std::map<std::tuple<int, int, juce::uint32>, std::unique_ptr<juce::MemoryBlock>> pictures;
    auto& block = pictures[{ width, height, colour.getARGB() }];

    if (block == nullptr)
    {
        juce::Image image (juce::Image::ARGB, width, height, true);
        image.clear (image.getBounds(), colour);
        block = std::make_unique<juce::MemoryBlock>();
        juce::MemoryOutputStream stream (*block, false);
        juce::PNGImageFormat().writeImageToStream (image, stream);
    }

    return *block;
}

// Files by name, as the program's embedded resources would give them.
struct Files
{
    std::map<juce::String, juce::MemoryBlock> texts;
    std::map<juce::String, const juce::MemoryBlock*> pictures;

    void addPage (const juce::String& name, const juce::String& latin1Text)
    {
        juce::MemoryBlock bytes;
        for (auto p = latin1Text.getCharPointer(); ! p.isEmpty();)
        {
            const auto byte = (char) (unsigned char) p.getAndAdvance();
            bytes.append (&byte, 1);
        }
        texts[name] = bytes;
    }

    EmbeddedResourceLookup lookup() const
    {
        // Names are compared as the program compares them: by resource name.
        return [this] (const juce::String& fileName) -> EmbeddedResource
        {
            const auto wanted = EmbeddedResource::resourceNameFor (fileName);
            for (const auto& [name, bytes] : texts)
                if (EmbeddedResource::resourceNameFor (name) == wanted)
                    return { bytes.getData(), (int) bytes.getSize() };
            for (const auto& [name, bytes] : pictures)
                if (EmbeddedResource::resourceNameFor (name) == wanted)
                    return { bytes->getData(), (int) bytes->getSize() };
            return {};
        };
    }
};

// A view of the given size showing the markup.
inline std::unique_ptr<QelHtmlTextEdit> viewShowing (const juce::String& html, int width = 600, int height = 400,
                                                     const Files* files = nullptr)
{
    auto view = std::make_unique<QelHtmlTextEdit>();
    view->setBounds (0, 0, width, height);
    view->openWebLink = [] (const juce::String&) { ADD_FAILURE() << "a test page opened the web browser"; };
    if (files != nullptr)
        view->findResource = files->lookup();
    view->appendHtml (html);
    return view;
}

// A mouse event on `component` at a position in `relativeTo`'s coordinates.
inline juce::MouseEvent mouseEventAt (juce::Component& component, juce::Component& relativeTo,
                                      juce::Point<int> position, bool dragged = false)
{
    const auto local = component.getLocalPoint (&relativeTo, position).toFloat();
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), local, {},
                             juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, local, now, 1, dragged);
}

// The centre of the drawn text of a character range, in the view's coordinates.
inline juce::Point<int> centreOfText (QelHtmlTextEdit& view, juce::Range<int> range)
{
    auto& editor = view.getTextEditor();
    return view.getLocalPoint (&editor, editor.getTextBounds (range).getBounds().getCentre());
}
} // namespace HtmlTest
