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
// hears the repaints, lets them through, and has the peer draw them a frame later.
class RepaintListener : public juce::CachedComponentImage, private juce::Timer
{
public:
    RepaintListener (juce::Component& w, int framesPerSecond) : window (w), frameMilliseconds (1000 / framesPerSecond) {}

    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { return Schedule(); }
    bool invalidate (const juce::Rectangle<int>&) override { return Schedule(); }
    void releaseResources() override {}

private:
    bool Schedule()
    {
        if (! isTimerRunning())
        {
            framesWaited = 0;
            startTimer (frameMilliseconds);
        }
        return true;
    }

    // A frame. The peer draws nothing while the server has not yet taken its last picture, so
    // the notices that it has are taken in first; while it still has not, the repaints wait for
    // the next frame (for half a second at most; the framework's own timer then takes over).
    // Once drawn, the timer rests until the next repaint (a timer left running for one more,
    // empty, frame woke the program once more for every picture).
    void timerCallback() override
    {
        auto* peer = window.getPeer();
        if (peer == nullptr)
        {
            stopTimer();
            return;
        }
        auto* windowSystem = juce::XWindowSystem::getInstance();
        const auto handle = (::Window) peer->getNativeHandle();
        windowSystem->processPendingPaintsForWindow (handle);
        if (windowSystem->getNumPaintsPendingForWindow (handle) > 0 && ++framesWaited < maxFramesWaited)
            return;
        stopTimer(); // a repaint asked for while drawing starts it again
        peer->performAnyPendingRepaintsNow();
    }

    juce::Component& window;
    const int frameMilliseconds;
    static constexpr int maxFramesWaited = 30;
    int framesWaited = 0;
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
