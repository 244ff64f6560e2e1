// The framework's X11 window system is needed to take in the server's "drawn" notices.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "standalone/RepaintPacing.h"

namespace QelStandalone::RepaintPacing
{
namespace
{
// Every repaint of a component inside the window passes through the window's cached image
// (Component::repaint goes up to the window and asks its cached image first). A window on the
// desktop is drawn by its peer, never through its cached image, so this one draws nothing: it only
// hears the repaints, lets them through, and has the peer draw them: as soon as the message thread
// is free when the last picture is a frame old, else when it is.
class RepaintListener : public juce::CachedComponentImage, private juce::Timer, private juce::AsyncUpdater
{
public:
    RepaintListener (juce::Component& w, int framesPerSecond) : window (w), frameMilliseconds (1000 / framesPerSecond) {}
    ~RepaintListener() override { cancelPendingUpdate(); }

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return Schedule(); }
    bool invalidate (const juce::Rectangle<int>&) override { return Schedule(); }
    void releaseResources() override {}

private:
    // A repaint asked for in a message (a timer's, a mouse event's) is drawn right after it,
    // without waking the timer thread and then the message thread once more for it.
    bool Schedule()
    {
        if (isTimerRunning() || isUpdatePending())
            return true;
        const auto sinceLastPicture = (int) (juce::Time::getMillisecondCounter() - lastPicture);
        if (sinceLastPicture >= frameMilliseconds)
            triggerAsyncUpdate();
        else
            startTimer (frameMilliseconds - sinceLastPicture);
        return true;
    }

    void handleAsyncUpdate() override { Draw(); }
    void timerCallback() override
    {
        stopTimer();
        Draw();
    }

    // The peer draws nothing while the server has not yet taken its last picture, so the notices
    // that it has are taken in first; while it still has not, the repaints wait a frame at a time
    // (for half a second at most; the framework's own timer then takes over).
    void Draw()
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;
        auto* windowSystem = juce::XWindowSystem::getInstance();
        const auto handle = (::Window) peer->getNativeHandle();
        windowSystem->processPendingPaintsForWindow (handle);
        if (windowSystem->getNumPaintsPendingForWindow (handle) > 0 && ++framesWaited < maxFramesWaited)
        {
            startTimer (frameMilliseconds);
            return;
        }
        framesWaited = 0;
        lastPicture = juce::Time::getMillisecondCounter();
        peer->performAnyPendingRepaintsNow(); // a repaint asked for while drawing schedules a frame
    }

    juce::Component& window;
    const int frameMilliseconds;
    static constexpr int maxFramesWaited = 30;
    int framesWaited = 0;
    juce::uint32 lastPicture = 0;
};
} // namespace

void SlowTheRedrawTimer (int restingHz)
{
    // The displays belong to the desktop, which gives them out read-only; the refresh rate is
    // read by the framework's window code only, for its redraw timer.
    auto& displays = const_cast<juce::Displays&> (juce::Desktop::getInstance().getDisplays());
    for (auto& display : displays.displays)
        display.verticalFrequencyHz = restingHz;
}

void DrawRepaintsPromptly (juce::Component& window, int framesPerSecond)
{
    window.setCachedComponentImage (new RepaintListener (window, framesPerSecond));
}
} // namespace QelStandalone::RepaintPacing
