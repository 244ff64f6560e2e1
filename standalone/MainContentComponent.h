#pragma once

#include "standalone/StandaloneFilterWindow.h"

namespace QelStandalone
{
// The window's content: the processor's editor, with a strip above it that says when audio input
// is muted to avoid a feedback loop (never, with the instrument's output-only configuration).
class StandaloneFilterWindow::MainContentComponent : public juce::Component,
                                                     private juce::Value::Listener,
                                                     private juce::Button::Listener,
                                                     private juce::ComponentListener
{
public:
    explicit MainContentComponent (StandaloneFilterWindow& filterWindow);
    ~MainContentComponent() override;

    void resized() override;

    juce::AudioProcessorEditor* getEditor() const noexcept { return editor.get(); }
    bool isNotificationShown() const noexcept { return shouldShowNotification; }

    class NotificationArea : public juce::Component
    {
    public:
        static constexpr int height = 30;

        explicit NotificationArea (juce::Button::Listener* settingsButtonListener);

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        juce::Label notification;
        juce::TextButton settingsButton;
    };

private:
    void inputMutedChanged (bool newInputMutedValue);
    void valueChanged (juce::Value& value) override;
    void buttonClicked (juce::Button*) override;
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    juce::Rectangle<int> getSizeToContainEditor() const;
    int notificationHeight() const noexcept { return shouldShowNotification ? NotificationArea::height : 0; }

    struct EditorDeleter
    {
        void operator() (juce::AudioProcessorEditor* e) const;
    };

    StandaloneFilterWindow& owner;
    NotificationArea notification;
    std::unique_ptr<juce::AudioProcessorEditor, EditorDeleter> editor;
    bool shouldShowNotification = false;
    bool preventResizingEditor = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainContentComponent)
};
} // namespace QelStandalone
