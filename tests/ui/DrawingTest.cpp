// What the widgets draw, read back from snapshots of test strips whose frames are solid colours.
#include "UITestSupport.h"

using namespace UITest;

namespace
{
// The test strips paint each frame in one solid colour, so the centre pixel tells which frame is
// shown, even when the frame is scaled to the widget.
juce::Colour shownFrame (juce::Component& c) { return pixel (c, c.getWidth() / 2, c.getHeight() / 2); }

// Registers the pictures each test can name before building the layout. Their sizes match the
// widgets the tests build: for example, 20 x 30 for the buttons and 66 rows for the slider thumb
// that ImageSliderThumbTravelsFromBottomToTop measures.
std::unique_ptr<PluginUI> buildOne (const juce::String& parameter)
{
    addStrip ("strip2.png", 2, 20, 30);
    addStrip ("strip3.png", 3, 20, 30);
    addStrip ("strip128.png", 128, 6, 2);
    addStrip ("strip8.png", 8, 20, 10);
    addPicture ("thumb-red.png", makeStrip (1, 30, 66));
    return build (layoutWith (parameter));
}
} // namespace

TEST (Drawing, LatchingButtonShowsOffPressedAndOnFrames)
{
    // offPressedOn holds the frame expected before the press, while the button is held and after
    // the release.
    struct Case { const char* typeElement; std::vector<int> offPressedOn; };
    // A Latch keeps the state it reaches on release. Reversed swaps frames 0 and 1 wherever they
    // appear. With only two frames, the held frame is the off frame.
    const Case cases[] {
        { R"(<ImgButton ButtonImage="strip2.png" ButtonType="Latch" Frames="2"/>)", { 0, 0, 1 } },  // fewer than 3: no pressed picture
        { R"(<ImgButton ButtonImage="strip3.png" ButtonType="Latch" Frames="3"/>)", { 0, 1, 2 } },
        { R"(<ImgButton ButtonImage="strip2.png" ButtonType="Latch" Frames="2" Action="Reversed"/>)", { 1, 1, 0 } },
        { R"(<ImgButton ButtonImage="strip2.png"/>)", { 0, 1, 0 } },                                // momentary: back to 0
        { R"(<ImgButton ButtonImage="strip2.png" Action="Reversed"/>)", { 1, 0, 1 } },
    };
    for (const auto& c : cases)
    {
        // Each case builds a new interface so the state one case latches does not carry over into
        // the next.
        const auto ui = buildOne (juce::String (R"(<Parameter ID="b" Type="ImgButton" Width="20" Height="30">)") + c.typeElement + "</Parameter>");
        auto& button = *find<ImgToggleButton> (*ui, "b");
        EXPECT_EQ (shownFrame (button), frameColour (c.offPressedOn[0])) << c.typeElement;
        // mouseDown and mouseUp are called apart rather than through click so the held frame can
        // be read between them.
        button.mouseDown (mouseEvent (button, {}));
        EXPECT_EQ (shownFrame (button), frameColour (c.offPressedOn[1])) << c.typeElement;
        button.mouseUp (mouseEvent (button, {}));
        EXPECT_EQ (shownFrame (button), frameColour (c.offPressedOn[2])) << c.typeElement;
    }
}

TEST (Drawing, LatchingButtonFollowsUpdateAndAClickAfterIt)
{
    const auto ui = buildOne (R"(<Parameter ID="b" Type="ImgButton" Width="40" Height="60"><ImgButton ButtonImage="strip2.png" ButtonType="Latch" Frames="2"/></Parameter>)");
    Recorder recorder;
    recorder.attach (*ui);
    auto& button = *find<ImgToggleButton> (*ui, "b");

    // A value set through Update changes what is drawn but reports nothing, as the empty recorder
    // then shows.
    ui->Update ("b", 1.0);
    EXPECT_EQ (shownFrame (button), frameColour (1));  // drawn scaled to the 40 x 60 button
    EXPECT_TRUE (recorder.values.empty());

    // The click starts from the state Update left, so the latch goes from 1 to 0 and reports that
    // one change.
    click (button);
    EXPECT_EQ (shownFrame (button), frameColour (0));
    EXPECT_EQ (recorder.values, (std::vector<std::tuple<juce::String, juce::String, double>> { { "QTST", "b", 0.0 } }));
}

TEST (Drawing, RotaryKnobDrawsTheFrameOfItsValue)
{
    const auto ui = buildOne (R"(<Parameter ID="k" Type="ImgKnob" Width="6" Height="2" Min="0" Max="1"><ImgKnob KnobImage="strip128.png" Frames="128"/></Parameter>)");
    auto& knob = *find<ImgRotaryKnob> (*ui, "k");
    // The frame is the value times 127, truncated: 0.5 × 127 = 63.5 gives 63, and 0.999 × 127 =
    // 126.87 gives 126, not 127.
    const std::pair<double, int> cases[] { { 0.0, 0 }, { 0.5, 63 }, { 1.0, 127 }, { 0.999, 126 } };
    for (const auto& [value, frame] : cases)
    {
        ui->Update ("k", value);
        // (3, 1) is the centre of the 6 x 2 knob.
        EXPECT_EQ (pixel (knob, 3, 1), frameColour (frame)) << value;
        EXPECT_EQ (knob.getCurrentFrame(), frame) << value;
    }
}

TEST (Drawing, NeedleMeterAndAnimationDrawTheFrameOfTheirValue)
{
    const auto ui = buildOne (R"(<Parameter ID="n" Type="NeedleVuMeter" Width="20" Height="10"><NeedleVuMeter NeedleImage="strip8.png" Frames="8"/></Parameter>
                                 <Parameter ID="a" Type="ImgAnimation" Width="20" Height="10"><ImgAnimation AnimationImage="strip8.png" Frames="8"/></Parameter>)");
    // With 8 frames, 0.5 × 7 = 3.5 truncates to 3, and 1.5 lies past the range, so it stays on the
    // last frame, 7.
    const std::pair<double, int> cases[] { { 0.0, 0 }, { 0.5, 3 }, { 1.0, 7 }, { 1.5, 7 } };
    for (const auto& [value, frame] : cases)
    {
        ui->Update ("n", value);
        ui->Update ("a", value);
        EXPECT_EQ (pixel (*find<NeedleVuMeter> (*ui, "n"), 10, 5), frameColour (frame)) << value;
        EXPECT_EQ (pixel (*find<ImgAnimation> (*ui, "a"), 10, 5), frameColour (frame)) << value;
    }

    // Built from an empty picture, the animation still paints, filling itself with black.
    ImgAnimation withoutStrip ({}, 4);
    withoutStrip.setSize (5, 5);
    EXPECT_EQ (pixel (withoutStrip, 2, 2), juce::Colours::black);
}

TEST (Drawing, ImageSliderThumbTravelsFromBottomToTop)
{
    const auto ui = buildOne (R"(<Parameter ID="s" Type="ImgSlider" Width="30" Height="222" Min="0" Max="1"><ImgSlider SliderImage="thumb-red.png"/></Parameter>)");
    auto& slider = *find<ImgVerticalSlider> (*ui, "s");
    // The thumb is 66 rows high in a 222-row slider, so its top travels over 222 − 66 = 156 rows:
    // 0 gives 156, 0.5 gives 78 and 1 gives 0.
    const std::pair<double, int> cases[] { { 0.0, 156 }, { 0.5, 78 }, { 1.0, 0 } };
    for (const auto& [value, top] : cases)
    {
        ui->Update ("s", value);
        EXPECT_EQ (slider.getThumbY(), top) << value;
        // Rows top to top + 65 hold the thumb. The rows just outside it must be transparent, but
        // they are checked only where they fall inside the slider.
        EXPECT_EQ (pixel (slider, 15, top), frameColour (0)) << value;
        EXPECT_EQ (pixel (slider, 15, top + 65), frameColour (0)) << value;
        if (top > 0)
        {
            EXPECT_EQ (pixel (slider, 15, top - 1).getAlpha(), 0) << value;
        }
        if (top + 66 < 222)
        {
            EXPECT_EQ (pixel (slider, 15, top + 66).getAlpha(), 0) << value;
        }
    }
}

TEST (Drawing, CustomSliderThumbAndRockerHalves)
{
    // At value 0 the left end is drawn in the bar colour and the right end as track. At value 1
    // the two swap. The thumb's x runs from 2 to 122.
    QelCustomSlider bar (juce::Colour (0xffe3e8c8), false, 150, 26);
    bar.setRange (0.0, 1.0);
    bar.setSize (150, 30);
    bar.setValue (0.0);
    EXPECT_EQ (bar.getThumbX(), 2.0f);
    // Each channel divided by 4: 0xe3 gives 0x38, 0xe8 gives 0x3a and 0xc8 gives 0x32.
    EXPECT_EQ (pixel (bar, 140, 15), juce::Colour (0xff383a32));  // the track: the bar colour halved twice
    EXPECT_EQ (pixel (bar, 15, 15), juce::Colour (0xffe3e8c8));
    bar.setValue (1.0);
    EXPECT_EQ (bar.getThumbX(), 122.0f);
    EXPECT_EQ (pixel (bar, 135, 15), juce::Colour (0xffe3e8c8));
    EXPECT_EQ (pixel (bar, 15, 15), juce::Colour (0xff383a32));

    // When off, the left half at (3, 3) is grey and the right half is transparent. Turning it on
    // moves the grey to the right half.
    QelRockerSwitch rocker;
    rocker.setSize (100, 30);
    const juce::Colour grey (0xffa0a0a0);
    EXPECT_EQ (pixel (rocker, 3, 3), grey);
    EXPECT_EQ (pixel (rocker, 77, 3).getAlpha(), 0);
    // A right-button click leaves the switch off. Only the left click after it turns it on.
    click (rocker, {}, juce::ModifierKeys::rightButtonModifier);
    EXPECT_FALSE (rocker.getToggleState());
    click (rocker);
    EXPECT_TRUE (rocker.getToggleState());
    EXPECT_EQ (pixel (rocker, 77, 3), grey);
    EXPECT_EQ (pixel (rocker, 3, 3).getAlpha(), 0);
    EXPECT_EQ (pixel (rocker, 90, 15).getAlpha(), 0);  // 80 pixels wide whatever the component width
}

TEST (Drawing, SegmentedMeterLightsWholeSegmentsAndThePartOfTheNext)
{
    QelVuMeter2 meter;
    meter.setSize (10, 100);
    meter.setLinearScale (true);
    // 100 rows over 10 segments gives 10 rows each, and 0.45 lights 4.5 segments. Rows 90 to 99
    // are segment 0, rows 50 to 59 are segment 4 (half lit), and rows 40 to 49 are segment 5
    // (dark).
    meter.setLevelFromValue (0.45);  // 10 segments: 7 green, 2 yellow, 1 red

    const auto green = juce::Colours::green.withBrightness (0.7f);
    EXPECT_EQ (pixel (meter, 5, 95), green);                   // segment 0, at the bottom
    EXPECT_EQ (pixel (meter, 5, 65), green);                   // segment 3
    const auto half = pixel (meter, 5, 55);                    // segment 4 at 50 % over black
    EXPECT_NEAR (half.getGreen(), green.getGreen() / 2, 2);
    EXPECT_EQ (pixel (meter, 5, 45), juce::Colours::black);    // segment 5, unlit

    // Reversed fills from the top, so row 5 is segment 0 and row 75 is segment 7, which stays
    // unlit.
    meter.setReversed (true);
    EXPECT_EQ (pixel (meter, 5, 5), green);
    EXPECT_EQ (pixel (meter, 5, 75), juce::Colours::black);

    // With setSpecs (0, 0, 0), every sampled row, one in seven, is left transparent.
    meter.setSpecs (0, 0, 0);
    const auto nothing = meter.createComponentSnapshot (meter.getLocalBounds());
    for (int y = 0; y < 100; y += 7)
        EXPECT_EQ (nothing.getPixelAt (5, y).getAlpha(), 0) << y;
}

TEST (Drawing, MeterPeakHoldsForItsHoldTimeInPaints)
{
    QelVuMeter2 meter;
    meter.setSize (10, 100);
    meter.setLinearScale (true);
    meter.setHoldPeak (true);
    meter.setHoldTime (25);

    // Each pixel call takes a snapshot and so paints once. This first paint at 0.45 records the
    // peak in segment 4 before the level drops to 0.
    meter.setLevelFromValue (0.45);
    (void) pixel (meter, 5, 55);
    meter.setLevelFromValue (0.0);

    const auto peakShown = [&meter] { return pixel (meter, 5, 55) != juce::Colours::black; };
    // With a hold time of 25, the 25 paints after the drop still light segment 4, and the 26th
    // leaves it black.
    for (int paint = 1; paint <= 25; ++paint)
        EXPECT_TRUE (peakShown()) << paint;
    EXPECT_FALSE (peakShown());
}

TEST (Drawing, KnobRadiusAndSquareButtonStates)
{
    // The three cases agree with half the shorter side minus 4: 50 gives 21, 120 gives 56, and 61
    // x 40 gives 16.
    EXPECT_EQ (QelCustomKnob::MyKnobLF::radiusFor (50, 50), 21);
    EXPECT_EQ (QelCustomKnob::MyKnobLF::radiusFor (120, 120), 56);
    EXPECT_EQ (QelCustomKnob::MyKnobLF::radiusFor (61, 40), 16);

    QelCustomKnob knob;
    knob.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob.setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob.setSize (50, 50);
    EXPECT_EQ (pixel (knob, 25, 40), juce::Colour (0xff404040));  // the face
    // (2, 2) is about 32 pixels from the centre (25, 25), past the radius of 21.
    EXPECT_EQ (pixel (knob, 2, 2).getAlpha(), 0);                 // outside the circle of radius 21

    int clicks = 0;
    // With 0, a click latches the state to 1 and changes the fill at (2, 20). With 1, as for push
    // below, the state is back to 0 after the click.
    SquareButton toggle ("OK", 0);
    toggle.setSize (40, 40);
    toggle.clickFunction = [&clicks] { ++clicks; };
    EXPECT_EQ (pixel (toggle, 2, 20), juce::Colour (0xff404244));
    click (toggle);
    EXPECT_EQ (toggle.getState(), 1);
    EXPECT_EQ (pixel (toggle, 2, 20), juce::Colour (0xfffffafa));
    toggle.mouseUp (mouseEvent (toggle, {}, juce::ModifierKeys::leftButtonModifier, true));  // dragged: ignored
    // Only the earlier click called clickFunction.
    EXPECT_EQ (clicks, 1);

    SquareButton push ("OK", 1);
    click (push);
    EXPECT_EQ (push.getState(), 0);
}

TEST (Drawing, PadWithZeroMarginsReachesItsLimits)
{
    // The knob position fits the value times the size less half the 10-pixel knob: 0.5 × 105 =
    // 52.5 gives 52, and 0.5 × 55 = 27.5 gives 27.
    addPicture ("pad-knob.png", makeStrip (1, 10, 10));
    const auto ui = buildOne (R"(<Parameter ID="pad" Type="PadXY" Width="110" Height="60"><PadXY KnobImage="pad-knob.png" ParameterID_X="x" ParameterID_Y="y"/></Parameter>)");
    auto& pad = *find<QelPadXY> (*ui, "pad");
    EXPECT_EQ (pad.getKnobPosition(), juce::Point<int> (52, 27));  // the initial 0.5, 0.5

    // Drags far outside the pad clamp both values to 0 or 1, so the knob stops at (0, 0) or (105,
    // 55).
    pad.mouseDrag (mouseEvent (pad, { -50.0f, -50.0f }));
    EXPECT_EQ (pad.getKnobPosition(), juce::Point<int> (0, 0));
    EXPECT_EQ (pad.getValueX(), 0.0f);

    pad.mouseDrag (mouseEvent (pad, { 500.0f, 500.0f }));
    EXPECT_EQ (pad.getKnobPosition(), juce::Point<int> (105, 55));  // the knob's centre on the border
    EXPECT_EQ (pad.getValueX(), 1.0f);
    EXPECT_EQ (pad.getValueY(), 1.0f);
    // (107, 57) lies inside the 10 x 10 knob drawn around (105, 55).
    EXPECT_EQ (pixel (pad, 107, 57), frameColour (0));
}

// Pictures painted at twice their size ("name_x2.png") are drawn where a widget's pixel covers more
// than one screen pixel, and only then; one of another size is not taken for one.
TEST (Drawing, LargerPicturesAreDrawnAboveTheirSize)
{
    // Fills the top half with first and the rest with second, so an odd height gives the bottom
    // one extra row. Every call here passes one colour twice, so each picture is solid.
    const auto twoColours = [] (int width, int height, juce::Colour first, juce::Colour second)
    {
        juce::Image picture (juce::Image::ARGB, width, height, true);
        juce::Graphics g (picture);
        g.setColour (first);
        g.fillRect (0, 0, width, height / 2);
        g.setColour (second);
        g.fillRect (0, height / 2, width, height - height / 2);
        return picture;
    };
    // Red marks the picture at its own size and blue the "_x2" one, so a sampled pixel tells which
    // was drawn.
    const auto small = juce::Colour (0xffff0000), large = juce::Colour (0xff0000ff);
    addPicture ("sharp.png", twoColours (20, 60, small, small));
    addPicture ("sharp_x2.png", twoColours (40, 120, large, large));
    addPicture ("odd.png", twoColours (20, 60, small, small));
    addPicture ("odd_x2.png", twoColours (30, 90, large, large)); // not twice the size
    addPicture ("page.png", twoColours (400, 300, small, small));
    addPicture ("page_x2.png", twoColours (800, 600, large, large));
    addPicture ("cap.png", twoColours (30, 66, small, small));
    addPicture ("cap_x2.png", twoColours (60, 132, large, large));

    const auto ui = build (layoutWith (R"(<Parameter ID="b" Type="ImgButton" PosX="10" PosY="10" Width="20" Height="30"><ImgButton ButtonImage="sharp.png" ButtonType="Latch" Frames="2"/></Parameter>)"
                                       R"(<Parameter ID="o" Type="ImgButton" PosX="40" PosY="10" Width="20" Height="30"><ImgButton ButtonImage="odd.png" ButtonType="Latch" Frames="2"/></Parameter>)"
                                       R"(<Parameter ID="s" Type="ImgSlider" PosX="100" PosY="10" Width="30" Height="222" Min="0" Max="1"><ImgSlider SliderImage="cap.png"/></Parameter>)",
                                       R"(ID="panel_main" Name="MAIN" Background="page.png")"));
    const struct
    {
        const char* what;
        juce::Component* widget;
        juce::Point<int> at;
    } widgets[] = {
        { "film strip", find<ImgToggleButton> (*ui, "b"), { 10, 15 } },
        { "slider thumb", find<ImgVerticalSlider> (*ui, "s"), { 15, 200 } },
        { "page background", ui->backgrounds[0], { 300, 250 } },
    };
    for (const auto& w : widgets)
    {
        SCOPED_TRACE (w.what);
        ASSERT_NE (w.widget, nullptr);
        // Snapshots the widget at the given scale and reads the pixel at the point w.at scaled the
        // same way.
        const auto at = [&] (float scale)
        {
            const auto shot = w.widget->createComponentSnapshot (w.widget->getLocalBounds(), true, scale);
            return shot.getPixelAt (juce::roundToInt ((float) w.at.x * scale), juce::roundToInt ((float) w.at.y * scale));
        };
        EXPECT_EQ (at (1.0f), small);
        EXPECT_EQ (at (2.0f), large);
        EXPECT_EQ (at (1.5f), large) << "scaled down from the larger one";
        EXPECT_EQ (at (0.5f), small);
    }
    auto& odd = *find<ImgToggleButton> (*ui, "o");
    // odd_x2.png is 30 x 90, not 40 x 120, so even at scale 2 the button draws odd.png. (20, 30)
    // is the centre of the 40 x 60 snapshot.
    EXPECT_EQ (odd.createComponentSnapshot (odd.getLocalBounds(), true, 2.0f).getPixelAt (20, 30), small);
}
