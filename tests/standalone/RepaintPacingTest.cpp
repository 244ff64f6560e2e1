#include "standalone/RepaintPacing.h"

#include <gtest/gtest.h>

namespace
{
struct PaintCounter : juce::Component
{
    void paint (juce::Graphics& g) override
    {
        g.fillAll (juce::Colours::black);
        ++paints;
    }
    int paints = 0;
};

bool PumpUntil (const std::function<bool()>& done, int milliseconds)
{
    for (int waited = 0; waited < milliseconds && ! done(); waited += 5)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    return done();
}
} // namespace

// With the framework's redraw timer slowed to once a second, a window that draws its repaints
// promptly shows a repaint of one of its components within a few frames; one that does not waits
// for the timer.
TEST (RepaintPacing, RepaintsAreDrawnWithinFramesWhileTheRedrawTimerIsSlow)
{
    QelStandalone::RepaintPacing::SlowTheRedrawTimer (1);
    for (const bool prompt : { true, false })
    {
        SCOPED_TRACE (prompt ? "prompt" : "framework's timer only");
        juce::Component window;
        PaintCounter child;
        window.setBounds (100, 100, 300, 200);
        child.setBounds (10, 10, 100, 100);
        window.addAndMakeVisible (child);
        window.addToDesktop (0);
        window.setVisible (true);
        if (prompt)
            QelStandalone::RepaintPacing::DrawRepaintsPromptly (window);
        ASSERT_TRUE (PumpUntil ([&] { return child.paints > 0; }, 3000)) << "the first drawing";

        // Each round starts just after a drawing: the slow timer has just ticked, if it drew.
        for (int round = 0; round < 3; ++round)
        {
            const int before = child.paints;
            child.repaint();
            const bool soon = PumpUntil ([&] { return child.paints > before; }, 150);
            if (round > 0)
            {
                EXPECT_EQ (soon, prompt) << "round " << round;
            }
            ASSERT_TRUE (PumpUntil ([&] { return child.paints > before; }, 3500)) << "round " << round;
        }
    }
    QelStandalone::RepaintPacing::SlowTheRedrawTimer (60);
}
