#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace EditorTest
{
// Runs the message loop for about `milliseconds` (timers, asynchronous messages, animations).
inline void Pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

// Runs the message loop until `done` is true or `timeoutMilliseconds` passed; returns `done()`.
inline bool PumpUntil (const std::function<bool()>& done, int timeoutMilliseconds = 3000)
{
    const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMilliseconds;
    while (! done() && juce::Time::getMillisecondCounter() < end)
        Pump (10);
    return done();
}

// The colour of one pixel of a component's own drawing.
inline juce::Colour PixelOf (juce::Component& component, int x, int y)
{
    return component.createComponentSnapshot (component.getLocalBounds(), false, 1.0f).getPixelAt (x, y);
}
// A left-button mouse event at (x, y) of `component`, for calling its mouse handlers directly.
inline juce::MouseEvent MouseAt (juce::Component& component, float x = 10.0f, float y = 10.0f)
{
    const auto now = juce::Time::getCurrentTime();
    return juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { x, y },
                             juce::ModifierKeys::leftButtonModifier, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f,
                             &component, &component, now, { x, y }, now, 1, false);
}
} // namespace EditorTest
