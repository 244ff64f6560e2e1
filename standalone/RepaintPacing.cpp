// The framework's X11 window system is needed to take in the server's "drawn" notices.
#define JUCE_GUI_BASICS_INCLUDE_XHEADERS 1
#include "standalone/RepaintPacing.h"

#include <utility>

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
        requested = true;
        if (! isTimerRunning())
            startTimer (frameMilliseconds);
        return true;
    }

    // A frame. The peer draws nothing while the server has not yet taken its last picture, so
    // the notices that it has are taken in first; a frame with no new request follows the last
    // one, for what could not be drawn then.
    void timerCallback() override
    {
        if (! std::exchange (requested, false))
            stopTimer();
        auto* peer = window.getPeer();
        if (peer == nullptr)
            return;
        juce::XWindowSystem::getInstance()->processPendingPaintsForWindow ((::Window) peer->getNativeHandle());
        peer->performAnyPendingRepaintsNow();
    }

    juce::Component& window;
    const int frameMilliseconds;
    bool requested = false;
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
