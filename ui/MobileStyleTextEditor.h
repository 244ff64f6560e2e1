#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** An overlay that asks for one line of text: a title, a text editor with a clear button and an
    "OK" button over a dimmed area. Return or "OK" confirm (onConfirm gets the text); Escape or a
    click beside the editor cancel (onCancel). The overlay's colour is its own
    juce::Label::backgroundColourId (black unless the owner sets another). */
class MobileStyleTextEditor : public juce::Component
{
public:
    /** A text editor with a round clear button at its right end. */
    class TextEditorWithClearButton : public juce::TextEditor
    {
    public:
        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;
        void resized() override;
        juce::Rectangle<float> getClearButtonArea() const noexcept { return clearButton; }

    private:
        juce::Rectangle<float> clearButton;
    };

    /** maximumLength 0 and empty allowedCharacters: no restriction. */
    explicit MobileStyleTextEditor (int maximumLength = 0, const juce::String& allowedCharacters = {});
    ~MobileStyleTextEditor() override;

    /** Called with the text when the user confirms. */
    std::function<void (const juce::String&)> onConfirm;
    /** Called when the user cancels (Escape or a click beside the editor). */
    std::function<void()> onCancel;

    /** Shows the overlay asking for a text (title above an editor of width x height holding the
        text), or hides it without any call. The editor takes keyboard focus shortly after. */
    void ShowHide (bool show, const juce::String& title, const juce::String& text, int width, int height);
    /** Calls onConfirm with the editor's text and hides the overlay. */
    void ConfirmChange();

    TextEditorWithClearButton& getEditor() noexcept { return editor; }
    juce::Label& getTitleLabel() noexcept { return titleLabel; }
    juce::TextButton& getOkButton() noexcept { return *okButton; }

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    void fadeOut();
    void cancel();

    juce::Label titleLabel;
    TextEditorWithClearButton editor;
    std::unique_ptr<juce::TextButton> okButton;
    int maxLength;
    juce::String allowedChars;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MobileStyleTextEditor)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MobileStyleTextEditor)
};
