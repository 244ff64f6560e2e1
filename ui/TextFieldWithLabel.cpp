/*
 * Builds a fixed-size row with a caption label on the left and a one-line editor filling the rest,
 * both sharing one font, and forwards the editor's events to the owner's optional functions.
 */
#include "ui/TextFieldWithLabel.h"

TextFieldWithLabel::TextFieldWithLabel (const juce::String& name, const juce::String& caption,
                                        const juce::String& initialText, int labelWidth, int editorWidth, int height)
    : juce::Component (name),
      label (std::make_unique<juce::Label> (juce::String(), caption)),
      editor (std::make_unique<juce::TextEditor>())
{
    // Negative sizes are clamped to zero, so setSize and both child bounds never get negative
    // widths or height.
    labelWidth = juce::jmax (0, labelWidth);
    editorWidth = juce::jmax (0, editorWidth);
    height = juce::jmax (0, height);
    setSize (labelWidth + editorWidth, height);
    // The font is the height less 6, but never under 8: height 24 gives 18, while height 10 gives
    // 8 rather than 4.
    const juce::Font font ((float) juce::jmax (height - 6, 8));

    label->setFont (font);
    label->setBounds (0, 0, labelWidth, height);
    addAndMakeVisible (*label);

    editor->setBounds (labelWidth, 0, editorWidth, height);
    editor->setFont (font);
    editor->setMultiLine (false);
    editor->setScrollbarsShown (false);
    editor->setColour (juce::TextEditor::backgroundColourId, juce::Colours::black);
    editor->setColour (juce::TextEditor::outlineColourId, juce::Colours::lightblue);
    editor->setColour (juce::TextEditor::focusedOutlineColourId, juce::Colours::white);
    // Passing false sends no change message, so setting the initial text does not count as an
    // edit.
    editor->setText (initialText, false);
    addAndMakeVisible (*editor);

    // Each editor event calls its public function only when the owner has set one; the lambdas
    // capture this, which holds because the editor is owned by this component.
    editor->onTextChange = [this] { if (onTextChanged) onTextChanged (editor->getText()); };
    editor->onReturnKey = [this] { if (onReturn) onReturn(); };
    editor->onEscapeKey = [this] { if (onEscape) onEscape(); };
    editor->onFocusLost = [this] { if (onFocusLost) onFocusLost(); };
}
