#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "ui/SquareButton.h"

#include <functional>
#include <memory>

// The instrument's own message and question box: a component laid over the interface (not a
// desktop window) that fades in and out, optionally blocks the rest of the interface while shown,
// and reports the user's answer through a callback. One instance is reused for every message.
//
// Open and Close may be called from any thread: off the message thread they are posted to it,
// so a thread that the message thread waits for can never deadlock on them, and a call that
// arrives after the box was deleted is dropped.
class QelDialogWindow : public juce::Component,
                        public juce::KeyListener,
                        public juce::Timer
{
public:
    enum Mode
    {
        message = 0,      // "OK"
        timedMessage = 1, // "OK"; a shrinking bar, then the box closes itself
        error = 2,        // "OK" on red
        question = 3,     // "OK" and "Cancel"
        wait = 4          // no button, a swinging pendulum; callback(false) after 150 ms, the
                          // only answer (Return does nothing, Escape hides the box)
    };

    using Callback = std::function<void (bool)>;

    QelDialogWindow (bool isDraggable = false, bool isModal = true);
    ~QelDialogWindow() override;

    void Open (int mode, const juce::String& title, const juce::String& text, Callback callback);
    // Runs after every answer's callback (the owner shows what the answer changed).
    std::function<void()> afterAnswer;
    void Close();

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&, juce::Component*) override;
    using juce::Component::keyPressed;
    // Modal, the box blocks the interface it lies over and nothing else: the window around it
    // (the standalone program's title bar with its close button) still works. That interface is
    // `area` and everything inside it; without one, the box's parent.
    void SetBlockedArea (juce::Component& area) { blockedArea = &area; }
    bool canModalEventBeSentToComponent (const juce::Component* target) override;

    // Inspection (tests, the editor).
    int getMode() const noexcept { return mode; }
    const juce::String& getTitle() const noexcept { return title; }
    const juce::String& getText() const noexcept { return text; }
    juce::Colour getBoxColour() const noexcept { return backgroundColour; }
    float getAnimationValue() const noexcept { return animationValue; }
    SquareButton& getOkButton() noexcept { return *okButton; }
    SquareButton& getCancelButton() noexcept { return *cancelButton; }
    void timerCallback() override;

    static constexpr int buttonWidth = 120, buttonHeight = 30;
    // The box's smallest size. It grows wider for a word (a file's path) that would not fit on a
    // line and taller for a text that needs more lines, within the interface it lies over.
    static constexpr int minimumWidth = 400, minimumHeight = 200;
    static constexpr int fadeMilliseconds = 150;
    static constexpr int waitCallbackDelayMilliseconds = 150;

private:
    std::unique_ptr<SquareButton> okButton, cancelButton; // push buttons (mode 1)
    int mode = -1;
    juce::String title, text;
    juce::Colour backgroundColour { 0 };
    float animationValue = 0.0f;
    float progressStep = 0.0f;
    Callback callback;
    const bool isDraggable;
    const bool isModal;
    juce::ComponentDragger dragger;
    juce::Component::SafePointer<juce::Component> blockedArea;

    void OpenOnMessageThread (int newMode, const juce::String& newTitle, const juce::String& newText, Callback newCallback);
    void CloseOnMessageThread();
    void Answer (bool result);
    void FadeIn();
    void FitToText();
    void PaintAnimation (juce::Graphics&, int w, int h);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QelDialogWindow)
};
