#pragma once

// The editor in a window on the (virtual) desktop, driven by real mouse events, and what a host
// hears of a parameter meanwhile.
#include "tests/editor/EditorFixture.h"
#include "tests/ui/WidgetTestSupport.h"

#include <stdexcept>
#include <vector>

namespace EditorTest
{
// What a host hears of one parameter: gesture begins and ends and the values in between.
struct GestureLog : juce::AudioProcessorParameter::Listener
{
    enum Kind { begin, value, end };
    struct Event
    {
        Kind kind;
        float v;
    };
    std::vector<Event> events;

    void parameterValueChanged (int, float v) override { events.push_back ({ value, v }); }
    void parameterGestureChanged (int, bool starting) override { events.push_back ({ starting ? begin : end, 0.0f }); }

    int Count (Kind kind) const
    {
        int n = 0;
        for (const auto& e : events)
            n += e.kind == kind ? 1 : 0;
        return n;
    }

    // One gesture holding every value: begin, at least one value, end, nothing outside.
    void ExpectOneGestureAroundTheValues (int minimumValues) const
    {
        ASSERT_GE (events.size(), 3u);
        EXPECT_EQ (events.front().kind, begin);
        EXPECT_EQ (events.back().kind, end);
        EXPECT_EQ (Count (begin), 1);
        EXPECT_EQ (Count (end), 1);
        EXPECT_GE (Count (value), minimumValues);
    }
};

// The editor in a window on the (virtual) desktop, at its design size.
struct EditorInWindow : EditorTest::EditorFixture
{
    std::unique_ptr<widgettest::DesktopPage> page;
    std::unique_ptr<widgettest::Mouse> mouse;

    void Open()
    {
        Start();
        page = std::make_unique<widgettest::DesktopPage> (1024, 512);
        page->addAndMakeVisible (*editor);
        mouse = std::make_unique<widgettest::Mouse> (*page);
        EditorTest::Pump (50);
    }

    void TearDown() override
    {
        if (page != nullptr)
            page->removeAllChildren();
        mouse.reset();
        page.reset();
        EditorFixture::TearDown();
    }

    juce::Component& Control (const char* id) const
    {
        auto* control = UI().getChildComponentByID (id, UI().tabs->getCurrentContentComponent());
        if (control == nullptr)
            throw std::runtime_error (std::string ("no shown control ") + id);
        return *control;
    }
    // A point of a control, as a fraction of its size, in the window.
    juce::Point<int> At (const char* id, float x = 0.5f, float y = 0.5f) const
    {
        auto& control = Control (id);
        return page->getLocalPoint (&control, juce::Point<float> (x * (float) control.getWidth(), y * (float) control.getHeight()).roundToInt());
    }
    juce::AudioProcessorParameter& Parameter (const char* id) const
    {
        return *processor->getParameters()[Klavex::getParameterIndexFromID (id)];
    }
};

// +1 to move a control's value up, -1 down: whichever way it has room to go.
inline int Towards (const EditorInWindow& f, const char* id) { return f.Parameter (id).getValue() > 0.5f ? -1 : 1; }

// Drags a control by `up` (up and to the right count as more), in four moves.
inline void Drag (EditorInWindow& f, const char* id, juce::Point<int> up)
{
    const auto by = up * Towards (f, id);
    const auto from = f.At (id, 0.5f, 0.5f);
    f.mouse->move (from);
    f.mouse->down (from);
    for (int step = 1; step <= 4; ++step)
        f.mouse->drag (from + by * step / 4);
    f.mouse->up (from + by);
}
} // namespace EditorTest
