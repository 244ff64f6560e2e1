/*
 * Builds a whole PluginUI from an XML layout holding one widget of each kind, using the
 * UITestSupport helpers, and checks how values flow between the widgets and the host side. A
 * Recorder attached to the UI collects each value notification as a triple, whose first field the
 * tests always expect to be "QTST", followed by the widget ID and the value. It also collects each
 * on-screen keyboard note as raw MIDI bytes. Tests check which gestures report and which stay
 * silent, that building and Update never report, how Update maps a number onto each widget kind,
 * and the drag, glide and reset gestures of single widgets.
 */
#include "UITestSupport.h"

using namespace UITest;

namespace
{
// Covers each widget type. The pad reports under the two IDs named by ParameterID_X and
// ParameterID_Y. The three vuMeters cover a dB range, a linear scale and no settings. The last two
// entries share the ID "shared", so one Update reaches both.
const char* routingLayout = R"(
  <Parameter ID="sld_Bar" Type="CustomSlider" Width="150" Height="30" Min="0" Max="1" Default="0.4"/>
  <Parameter ID="sld_Knob" Type="CustomKnob" Width="50" Height="50" Min="0" Max="10" Default="3"/>
  <Parameter ID="sld_ImgKnob" Type="ImgKnob" Width="20" Height="10" Min="0" Max="1"><ImgKnob KnobImage="knob-strip.png" Frames="8"/></Parameter>
  <Parameter ID="btn_Latch" Type="ImgButton" Width="20" Height="30"><ImgButton ButtonImage="button.png" ButtonType="Latch" Frames="2"/></Parameter>
  <Parameter ID="btn_Push" Type="ImgButton" Width="20" Height="30"><ImgButton ButtonImage="button.png"/></Parameter>
  <Parameter ID="btn_Icon" Type="SingleImgButton" Width="20" Height="20"><SingleImgButton ButtonImage="icon.png"/></Parameter>
  <Parameter ID="btn_Hold" Type="SingleImgButton" Width="20" Height="20"><SingleImgButton ButtonImage="icon.png" Momentary="True"/></Parameter>
  <Parameter ID="btn_Rocker" Type="RockerSwitch" Width="80" Height="30" Default="1"/>
  <Parameter ID="btn_Tick" Label="Tick" Type="ToggleButton" Width="60" Height="20"/>
  <Parameter ID="btn_Radio" Label="R" Type="RadioButton" Width="30" Height="20"><RadioButton GroupID="3"/></Parameter>
  <Parameter ID="btn_Text" Label="Press" Type="TextButton" Width="60" Height="20"/>
  <Parameter ID="cmb_AmpType" Type="ComboBox" Width="100" Height="20" Default="1">
    <ComboBox><Item ID="1" Text="TWIN"/><Item ID="2" Text="JCM"/><Item ID="3" Text="AC"/></ComboBox></Parameter>
  <Parameter ID="btn_Cowbell" Type="Label" Width="32" Height="32"><Label Mouse="True"/></Parameter>
  <Parameter ID="pad" Type="PadXY" Width="110" Height="60"><PadXY KnobImage="icon.png" ParameterID_X="sld_X" ParameterID_Y="sld_Y"/></Parameter>
  <Parameter ID="meter_Needle" Type="NeedleVuMeter"><NeedleVuMeter NeedleImage="knob-strip.png" Frames="8"/></Parameter>
  <Parameter ID="sel_Slide" Type="ImgSlideSelector" Width="20" Height="10"><ImgSlideSelector SlideImage="slide-strip.png" Frames="4"/></Parameter>
  <Parameter ID="anim" Type="ImgAnimation"><ImgAnimation AnimationImage="knob-strip.png" Frames="8"/></Parameter>
  <Parameter ID="meter_dB" Type="vuMeter" Width="10" Height="100"><vuMeter dbMin="-60" dbMax="0"/></Parameter>
  <Parameter ID="meter_Linear" Type="vuMeter" Width="10" Height="100"><vuMeter LinearScale="true"/></Parameter>
  <Parameter ID="meter_Empty" Type="vuMeter" Width="10" Height="100"><vuMeter/></Parameter>
  <Parameter ID="shared" Type="CustomSlider" Width="150" Height="30" Min="0" Max="1"/>
  <Parameter ID="shared" Type="RockerSwitch" Width="80" Height="30"/>
)";

using Call = std::tuple<juce::String, juce::String, double>;

struct RoutingFixture : ::testing::Test
{
    void SetUp() override
    {
        // The image strips are registered before build because the layout refers to them by name:
        // knob-strip has 8 frames of 20 x 10, and button has 2 frames of 20 x 30.
        addStrip ("knob-strip.png", 8, 20, 10);
        addStrip ("button.png", 2, 20, 30);
        addStrip ("slide-strip.png", 4, 20, 10, false);
        addPicture ("icon.png", makeStrip (1, 10, 10));
        ui = build (layoutWith (routingLayout));
        recorder.attach (*ui);
    }

    template <typename Widget>
    Widget& widget (const juce::String& id)
    {
        // A missing or wrongly typed widget throws, failing the test with its ID instead of
        // dereferencing null.
        auto* w = find<Widget> (*ui, id);
        if (w == nullptr)
            throw std::runtime_error (("no widget " + id).toStdString());
        return *w;
    }

    /** Lets asynchronous notifications arrive (there must be none from Update or Default). */
    static void pumpMessages() { juce::MessageManager::getInstance()->runDispatchLoopUntil (30); }

    std::unique_ptr<PluginUI> ui;
    Recorder recorder;
};
} // namespace

TEST_F (RoutingFixture, UserActionsProduceTheirValueNotifications)
{
    struct Action { const char* what; std::function<void()> act; std::vector<Call> expected; };
    // The actions run in order on one UI and build on each other: the latch goes on and then off,
    // and the held button is pressed before it is released. The recorder is cleared before each
    // action, so each entry lists only what its own gesture reported.
    const std::vector<Action> actions {
        { "custom slider moved", [&] { widget<QelCustomSlider> ("sld_Bar").setValue (0.75, juce::sendNotificationSync); },
          { { "QTST", "sld_Bar", 0.75 } } },
        { "custom knob turned", [&] { widget<QelCustomKnob> ("sld_Knob").setValue (7.0, juce::sendNotificationSync); },
          { { "QTST", "sld_Knob", 7.0 } } },
        { "image knob turned", [&] { widget<ImgRotaryKnob> ("sld_ImgKnob").setValue (0.5, juce::sendNotificationSync); },
          { { "QTST", "sld_ImgKnob", 0.5 } } },
        { "latch clicked on", [&] { click (widget<ImgToggleButton> ("btn_Latch")); }, { { "QTST", "btn_Latch", 1.0 } } },
        { "latch clicked off", [&] { click (widget<ImgToggleButton> ("btn_Latch")); }, { { "QTST", "btn_Latch", 0.0 } } },
        { "latch right-clicked", [&] { click (widget<ImgToggleButton> ("btn_Latch"), {}, juce::ModifierKeys::rightButtonModifier); }, {} },
        { "momentary pressed only", [&] { widget<ImgToggleButton> ("btn_Push").mouseDown (mouseEvent (widget<ImgToggleButton> ("btn_Push"), {})); }, {} },
        { "momentary released", [&] { widget<ImgToggleButton> ("btn_Push").mouseUp (mouseEvent (widget<ImgToggleButton> ("btn_Push"), {}, {})); },
          { { "QTST", "btn_Push", 0.0 } } },
        { "single image button clicked", [&] { click (widget<SingleFrameImgButton> ("btn_Icon")); }, { { "QTST", "btn_Icon", 0.0 } } },
        { "single image button dragged", [&] {
              auto& b = widget<SingleFrameImgButton> ("btn_Icon");
              // A release that ends a drag, at (5, 5), is not a click and reports nothing.
              b.mouseUp (mouseEvent (b, { 5.0f, 5.0f }, {}, true)); }, {} },
        { "held single image button pressed", [&] {
              auto& b = widget<SingleFrameImgButton> ("btn_Hold");
              // A momentary button reports 1 as soon as it is pressed.
              b.mouseDown (mouseEvent (b, {}));
              EXPECT_TRUE (b.isHeld()); }, { { "QTST", "btn_Hold", 1.0 } } },
        { "held single image button let go elsewhere after a drag", [&] {
              auto& b = widget<SingleFrameImgButton> ("btn_Hold");
              // A held button reports 0 on release, even after a drag that ends outside its 20 x
              // 20 bounds.
              b.mouseUp (mouseEvent (b, { 60.0f, 60.0f }, {}, true));
              EXPECT_FALSE (b.isHeld()); }, { { "QTST", "btn_Hold", 0.0 } } },
        { "held single image button: a release without a press", [&] {
              auto& b = widget<SingleFrameImgButton> ("btn_Hold");
              // With no press before it, a release reports nothing.
              b.mouseUp (mouseEvent (b, {}, {})); }, {} },
        { "rocker switched off", [&] { click (widget<QelRockerSwitch> ("btn_Rocker")); }, { { "QTST", "btn_Rocker", 0.0 } } },
        { "rocker right-clicked", [&] { click (widget<QelRockerSwitch> ("btn_Rocker"), {}, juce::ModifierKeys::rightButtonModifier); }, {} },
        { "tick box ticked", [&] { widget<juce::ToggleButton> ("btn_Tick").triggerClick(); pumpMessages(); }, { { "QTST", "btn_Tick", 1.0 } } },
        { "radio button pressed", [&] { widget<juce::TextButton> ("btn_Radio").triggerClick(); pumpMessages(); }, { { "QTST", "btn_Radio", 1.0 } } },
        { "text button pressed", [&] { widget<juce::TextButton> ("btn_Text").triggerClick(); pumpMessages(); }, { { "QTST", "btn_Text", 0.0 } } },
        { "combo box chosen", [&] { widget<juce::ComboBox> ("cmb_AmpType").setSelectedId (2, juce::sendNotificationSync); },
          { { "QTST", "cmb_AmpType", 2.0 } } },
        { "clickable label released after a drag", [&] {
              auto& l = widget<PluginUI::ClickableLabel> ("btn_Cowbell");
              l.mouseDown (mouseEvent (l, {}));
              // The clickable label reports 0 on release, even after a drag that ends outside its
              // 32 x 32 bounds.
              l.mouseUp (mouseEvent (l, { 60.0f, 60.0f }, {}, true)); }, { { "QTST", "btn_Cowbell", 0.0 } } },
        { "pad moved to its right end", [&] {
              auto& pad = widget<QelPadXY> ("pad");
              // A press at the pad's right edge, x 110 of 110, and at its top sets both axes at
              // once: X reports 1 and Y reports 0.
              pad.mouseDown (mouseEvent (pad, { 110.0f, 0.0f })); },
          { { "QTST", "sld_X", 1.0 }, { "QTST", "sld_Y", 0.0 } } },
        { "shared ID, slider", [&] { widget<QelCustomSlider> ("shared").setValue (0.5, juce::sendNotificationSync); }, { { "QTST", "shared", 0.5 } } },
    };

    // Right clicks on the latch and the rocker report nothing. The rocker starts at its Default 1,
    // so a click reports 0. The text button reports 0, while the tick box and the radio button
    // report 1.
    for (const auto& action : actions)
    {
        recorder.values.clear();
        action.act();
        EXPECT_EQ (recorder.values, action.expected) << action.what;
    }
}

TEST_F (RoutingFixture, InitialDefaultsAndUpdatesAreNeverReported)
{
    pumpMessages();
    EXPECT_TRUE (recorder.values.empty());

    // Even with sendNotification, and with an ID that matches nothing, Update reports nothing. The
    // pump lets any asynchronous report arrive before the check.
    for (const auto* id : { "sld_Bar", "sld_Knob", "sld_ImgKnob", "btn_Latch", "btn_Rocker", "btn_Tick", "btn_Radio", "btn_Text",
                            "cmb_AmpType", "meter_Needle", "sel_Slide", "anim", "meter_dB", "shared", "nothing" })
        ui->Update (id, 1.0, juce::sendNotification);
    pumpMessages();
    EXPECT_TRUE (recorder.values.empty());
}

TEST_F (RoutingFixture, UpdateSetsEveryWidgetOfTheIDWithoutNotifying)
{
    struct Case { const char* id; double value; std::function<bool()> holds; };
    const std::vector<Case> cases {
        { "btn_Latch", 1.0, [&] { return widget<ImgToggleButton> ("btn_Latch").getToggleState(); } },
        { "btn_Rocker", 0.0, [&] { return ! widget<QelRockerSwitch> ("btn_Rocker").getToggleState(); } },
        { "btn_Tick", 0.5, [&] { return widget<juce::ToggleButton> ("btn_Tick").getToggleState(); } },
        { "btn_Text", 1.0, [&] { return widget<juce::TextButton> ("btn_Text").getToggleState(); } },
        { "sld_ImgKnob", 0.25, [&] { return widget<ImgRotaryKnob> ("sld_ImgKnob").getValue() == 0.25; } },
        { "sld_Knob", 9.0, [&] { return widget<QelCustomKnob> ("sld_Knob").getValue() == 9.0; } },
        { "cmb_AmpType", 3.7, [&] { return widget<juce::ComboBox> ("cmb_AmpType").getText() == "AC"; } },
        { "meter_Needle", 0.5, [&] { return widget<NeedleVuMeter> ("meter_Needle").getCurrentFrame() == 3; } },
        { "meter_Needle", 5.0, [&] { return widget<NeedleVuMeter> ("meter_Needle").getCurrentFrame() == 7; } },  // clamped
        { "sel_Slide", 0.7, [&] { return widget<QelImageSlideSelector> ("sel_Slide").getCurrentIndex() == 2; } },
        { "sel_Slide", 3.0, [&] { return widget<QelImageSlideSelector> ("sel_Slide").getCurrentIndex() == 3; } },  // clamped
        { "anim", 0.99, [&] { return widget<ImgAnimation> ("anim").getCurrentFrame() == 6; } },
        { "anim", -1.0, [&] { return widget<ImgAnimation> ("anim").getCurrentFrame() == 0; } },
        { "meter_dB", 0.001, [&] { return widget<QelVuMeter2> ("meter_dB").getLevel() == 0.0f; } },
        { "meter_dB", 0.0, [&] { return widget<QelVuMeter2> ("meter_dB").getLevel() == 0.0f; } },
        { "meter_dB", 0.1, [&] { return std::abs (widget<QelVuMeter2> ("meter_dB").getLevel() - 2.0f / 3.0f) < 1e-6f; } },
        { "meter_dB", 1.0, [&] { return widget<QelVuMeter2> ("meter_dB").getLevel() == 1.0f; } },
        { "meter_dB", 4.0, [&] { return widget<QelVuMeter2> ("meter_dB").getLevel() == 1.0f; } },
        { "meter_Linear", 0.1, [&] { return widget<QelVuMeter2> ("meter_Linear").getLevel() == 0.1f; } },
        { "meter_Empty", 1.0, [&] { return widget<QelVuMeter2> ("meter_Empty").getLevel() == 0.0f; } },  // dbMin = dbMax
    };
    // Frame widgets land on the value times the last frame index, rounded down and clamped: 0.5
    // over 8 frames gives 0.5 * 7 = 3.5, frame 3, and 0.7 over 4 pictures gives 2.1, index 2. The
    // combo box takes 3.7 as item 3. The dB meter maps a linear level into its -60 to 0 dB range:
    // 0.1 is -20 dB, giving (-20 + 60) / 60 = 2/3. Both 0.001 (-60 dB) and 0 give 0, and anything
    // from 1 up gives 1.
    for (const auto& c : cases)
    {
        ui->Update (c.id, c.value);
        EXPECT_TRUE (c.holds()) << c.id << " <- " << c.value;
    }

    // The shared slider and rocker are the last declared slider and toggle button, so they are the
    // last entries of ui->sliders and ui->toggleButtons. Both take the value.
    ui->Update ("shared", 1.0);
    auto* sharedSlider = dynamic_cast<QelCustomSlider*> (ui->sliders.getLast());
    auto* sharedRocker = dynamic_cast<QelRockerSwitch*> (ui->toggleButtons.getLast());
    ASSERT_TRUE (sharedSlider != nullptr && sharedRocker != nullptr);
    EXPECT_EQ (sharedSlider->getValue(), 1.0);
    EXPECT_TRUE (sharedRocker->getToggleState());

    pumpMessages();
    EXPECT_TRUE (recorder.values.empty());
}

TEST_F (RoutingFixture, UpdateWithAnUnknownIDOrNoNumberChangesNothing)
{
    // A pixel of the first page catches any visible change caused by an unknown ID or a NaN value.
    const auto before = pixel (*ui->pages[0], 5, 5);
    ui->Update ("sld_Nowhere", 0.9);
    ui->Update ("sld_Bar", std::numeric_limits<double>::quiet_NaN());
    EXPECT_EQ (widget<QelCustomSlider> ("sld_Bar").getValue(), 0.4);
    EXPECT_TRUE (widget<QelRockerSwitch> ("btn_Rocker").getToggleState());
    EXPECT_EQ (pixel (*ui->pages[0], 5, 5), before);
}

TEST_F (RoutingFixture, OnScreenKeyboardNotesBecomeMidiTriples)
{
    ui->handleNoteOn (&ui->keyboardState, 3, 60, 0.5f);
    ui->handleNoteOff (&ui->keyboardState, 16, 100, 1.0f);
    ui->handleNoteOn (&ui->keyboardState, 1, 41, 0.999f);

    // The bytes follow the MIDI standard. Note on is status 0x90 plus channel - 1 and note off is
    // 0x80 plus channel - 1, so channel 3 gives 0x92 and channel 16 gives 0x8f. Velocity is scaled
    // by 127 and rounded down: 0.5 gives 63.5, sent as 63, and 0.999 gives 126.
    const std::vector<std::vector<juce::uint8>> expected { { 0x92, 60, 63 }, { 0x8f, 100, 127 }, { 0x90, 41, 126 } };
    EXPECT_EQ (recorder.midi, expected);
}

TEST_F (RoutingFixture, SlideSelectorDraggedPastHalfAPictureGlidesOnAndReportsOnce)
{
    auto& selector = widget<QelImageSlideSelector> ("sel_Slide");
    selector.mouseDown (mouseEvent (selector, { 15.0f, 5.0f }));
    selector.mouseDrag (mouseEvent (selector, { 3.0f, 5.0f }, juce::ModifierKeys::leftButtonModifier, true));
    // The strip sits 12 pixels along, past half of a 20-pixel picture, so the release picks index
    // 1. It reports 1 / 3, index 1 within the range 0 to 3 of the four pictures.
    selector.setViewPosition (12, 0);  // the strip moved by 12 of 20 pixels under the pointer
    selector.mouseUp (mouseEvent (selector, { 3.0f, 5.0f }, {}, true));

    EXPECT_EQ (recorder.values, (std::vector<Call> { { "QTST", "sel_Slide", 1.0 / 3.0 } }));
    juce::MessageManager::getInstance()->runDispatchLoopUntil (700);  // settle timer, then the glide

    // After the release the selector glides to the picture it picked: the view ends at 20, one
    // picture along, and the glide adds no second report.
    EXPECT_EQ (selector.getViewPositionX(), 20);
    EXPECT_EQ (selector.getCurrentIndex(), 1);
    EXPECT_EQ (recorder.values.size(), 1u);
}

TEST_F (RoutingFixture, DoubleClickOrAltClickReturnsASliderToItsDefault)
{
    auto& bar = widget<QelCustomSlider> ("sld_Bar");
    bar.setValue (0.9, juce::dontSendNotification);
    // A double click on the slider and an alt-click on the knob each restore the layout Default,
    // 0.4 and 3, and report the restored value.
    bar.mouseDoubleClick (mouseEvent (bar, { 10.0f, 10.0f }));
    EXPECT_EQ (bar.getValue(), 0.4);

    auto& knob = widget<QelCustomKnob> ("sld_Knob");
    knob.setValue (9.0, juce::dontSendNotification);
    knob.mouseDown (mouseEvent (knob, { 10.0f, 10.0f }, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier)));
    EXPECT_EQ (knob.getValue(), 3.0);

    EXPECT_EQ (recorder.values, (std::vector<Call> { { "QTST", "sld_Bar", 0.4 }, { "QTST", "sld_Knob", 3.0 } }));
}
