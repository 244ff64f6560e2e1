// The editor as a host sees it: real mouse events through a window, and what the parameters tell
// their listeners (the host's wrapper is one). Every drag, click, list choice and wheel step is a
// change gesture around its values; the value bubble points at its control.
#include "tests/editor/EditorFixture.h"
#include "tests/ui/WidgetTestSupport.h"

#include <functional>
#include <vector>

namespace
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

struct GestureCase
{
    const char* what;
    const char* id;
    std::function<void (EditorInWindow&)> act;
    int minimumValues;
};

// +1 to move a control's value up, -1 down: whichever way it has room to go.
int Towards (const EditorInWindow& f, const char* id) { return f.Parameter (id).getValue() > 0.5f ? -1 : 1; }

// Drags a control by `up` (up and to the right count as more), in four moves.
void Drag (EditorInWindow& f, const char* id, juce::Point<int> up)
{
    const auto by = up * Towards (f, id);
    const auto from = f.At (id, 0.5f, 0.5f);
    f.mouse->move (from);
    f.mouse->down (from);
    for (int step = 1; step <= 4; ++step)
        f.mouse->drag (from + by * step / 4);
    f.mouse->up (from + by);
}
} // namespace

TEST_F (EditorInWindow, EveryEditIsAChangeGestureAroundItsValues)
{
    const GestureCase cases[] = {
        { "dragging a bar slider", "sld_DelayLevel", [] (auto& f) { Drag (f, "sld_DelayLevel", { 60, 0 }); }, 2 },
        { "dragging a knob", "sld_PhaserRate", [] (auto& f) { Drag (f, "sld_PhaserRate", { 0, -60 }); }, 2 },
        { "dragging the damper lever", "sld_Damper", [] (auto& f) { Drag (f, "sld_Damper", { 0, -80 }); }, 2 },
        { "a wheel step on a bar slider", "sld_ReverbSize", [] (auto& f) {
              f.mouse->move (f.At ("sld_ReverbSize"));
              f.mouse->wheel (f.At ("sld_ReverbSize"), 0.25f * (float) Towards (f, "sld_ReverbSize"));
          }, 1 },
        { "clicking an effect switch", "btn_WahSwitch", [] (auto& f) {
              f.mouse->click (f.At ("btn_WahSwitch", Towards (f, "btn_WahSwitch") > 0 ? 0.75f : 0.25f)); // on in the right half
          }, 1 },
        { "clicking a tone switch", "btn_Treble", [] (auto& f) { f.mouse->click (f.At ("btn_Treble")); }, 1 },
        { "choosing from a list", "cmb_AmpType", [] (auto& f) {
              f.mouse->click (f.At ("cmb_AmpType"));
              auto& box = dynamic_cast<QelCustomComboBox&> (f.Control ("cmb_AmpType"));
              ASSERT_TRUE (EditorTest::PumpUntil ([&] { return box.isOpen(); }));
              auto* item = box.getItem (box.getSelectedId() % box.getNumItems()); // the next one
              f.mouse->click (f.page->getLocalPoint (item, item->getLocalBounds().getCentre()));
          }, 1 },
    };
    Open();
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        GestureLog log;
        auto& parameter = Parameter (c.id);
        const float before = parameter.getValue();
        parameter.addListener (&log);
        c.act (*this);
        EditorTest::Pump (20);
        parameter.removeListener (&log);
        EXPECT_NE (parameter.getValue(), before) << "the edit changed the value";
        log.ExpectOneGestureAroundTheValues (c.minimumValues);
    }
}

// A control changed from outside the editor (a host's automation) opens no gesture of the editor's.
TEST_F (EditorInWindow, ChangesFromOutsideOpenNoGesture)
{
    Open();
    GestureLog log;
    auto& parameter = Parameter ("sld_Overdrive");
    parameter.addListener (&log);
    parameter.setValueNotifyingHost (0.75f);
    editor->actionListenerCallback ("UpdateParameter=" + juce::String (Klavex::Overdrive));
    EditorTest::Pump (20);
    parameter.removeListener (&log);
    EXPECT_EQ (log.Count (GestureLog::begin), 0);
    EXPECT_EQ (log.Count (GestureLog::end), 0);
}

// Closing the editor in the middle of a drag ends the host's gesture.
TEST_F (EditorInWindow, ClosingInTheMiddleOfADragEndsItsGesture)
{
    Open();
    GestureLog log;
    auto& parameter = Parameter ("sld_DelayTime");
    parameter.addListener (&log);
    const auto from = At ("sld_DelayTime");
    mouse->down (from);
    mouse->drag (from + juce::Point<int> (30 * Towards (*this, "sld_DelayTime"), 0));
    page->removeAllChildren();
    holder.reset();
    mouse->up (from);
    parameter.removeListener (&log);
    log.ExpectOneGestureAroundTheValues (1);
}

// The bubble points at the control whose value it shows, also when the wheel moved it without a
// press (before, it pointed at the last pressed control, or at the window's corner).
TEST_F (EditorInWindow, TheBubblePointsAtItsControl)
{
    Open();
    mouse->click (At ("sld_Volume")); // a press elsewhere first
    for (const char* id : { "sld_ReverbSize", "sld_PhaserRate", "sld_Overdrive", "sld_Damper" })
    {
        SCOPED_TRACE (id);
        editor->getBubble().setVisible (false);
        mouse->move (At (id));
        mouse->wheel (At (id), 0.25f * (float) Towards (*this, id));
        auto& bubble = editor->getBubble();
        ASSERT_TRUE (bubble.isVisible());
        const auto control = UI().getLocalArea (&Control (id), Control (id).getLocalBounds());
        const auto shown = bubble.getBounds();
        EXPECT_LE (shown.getBottom(), control.getY() + 8) << "above its control (the arrow tip touches it)";
        EXPECT_GE (shown.getBottom(), control.getY() - 20) << "right above it";
        EXPECT_TRUE (shown.getHorizontalRange().contains (control.getCentreX())) << "over its middle";
    }
}

using EditorTest::EditorFixture;

// Outside the LFO mode the wah's slider is a sensitivity, and the damper reads on its printed 0-10
// scale.
TEST_F (EditorFixture, BubblesSayWhatTheControlIs)
{
    Start();
    Command ("sld_WahRateSens", 0.5);
    EXPECT_EQ (editor->getBubbleText(), "2.5 Hz");
    Command ("cmb_WahType", 2.0); // dynamic
    Command ("sld_WahRateSens", 0.5);
    EXPECT_EQ (editor->getBubbleText(), "50%");
    Command ("cmb_WahType", 3.0); // manual
    Command ("sld_WahRateSens", 0.25);
    EXPECT_EQ (editor->getBubbleText(), "25%");
    Command ("sld_Damper", 0.5);
    EXPECT_EQ (editor->getBubbleText(), "5.0");
}
