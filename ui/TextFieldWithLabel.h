#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** A caption with a one-line text editor at its right. The owner listens through the four
    functions. */
class TextFieldWithLabel : public juce::Component
{
public:
    /** Size: (labelWidth + editorWidth) x height; font height max(height - 6, 8). */
    TextFieldWithLabel (const juce::String& name, const juce::String& caption, const juce::String& initialText,
                        int labelWidth, int editorWidth, int height);

    std::function<void (const juce::String&)> onTextChanged;
    std::function<void()> onReturn;
    std::function<void()> onEscape;
    std::function<void()> onFocusLost;

    juce::Label& getLabel() noexcept { return *label; }
    juce::TextEditor& getEditor() noexcept { return *editor; }
    juce::String getText() const { return editor->getText(); }
    void setText (const juce::String& text) { editor->setText (text, false); }

private:
    std::unique_ptr<juce::Label> label;
    std::unique_ptr<juce::TextEditor> editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TextFieldWithLabel)
};
