// The editor as a host sees it: real mouse events through a window, and what the parameters tell
// their listeners (the host's wrapper is one). Every drag, click, list choice and wheel step is a
// change gesture around its values; the value bubble points at its control.
#include "tests/editor/EditorInWindow.h"

#include <functional>
#include <vector>

namespace
{
using EditorTest::EditorInWindow;
using EditorTest::GestureLog;
using EditorTest::Towards;
using EditorTest::Drag;

struct GestureCase
{
    const char* what;
    const char* id;
    std::function<void (EditorInWindow&)> act;
    int minimumValues;
};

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
    editor->ShowNews();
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
