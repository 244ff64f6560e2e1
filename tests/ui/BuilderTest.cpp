/*
 * Tests the builder that turns an XML layout into a PluginUI. Pages become tabs, and each
 * Parameter becomes a widget placed by PosX, PosY, Width and Height. Each widget is also kept in a
 * list for its type, as are captions, shadows and page backgrounds. Pictures named in a layout
 * must be registered with addPicture or addStrip before build. The second argument of build
 * decides which Restriction elements and settings pages apply. Widgets that cannot be built are
 * skipped one at a time, while an unreadable layout yields an interface with no pages.
 */
#include "UITestSupport.h"

using namespace UITest;

namespace
{
// One widget of every type the framework builds itself, with pictures from the test table.
const char* everyTypeLayout = R"(
  <Parameter Label="FRAME" LabelColor="0xFFE0C090" Type="Group" PosX="5" PosY="6" Width="300" Height="100"/>
  <Parameter ID="sld_ImgKnob" Type="ImgKnob" PosX="10" PosY="10" Width="40" Height="40" Min="0" Max="10" Default="5">
    <ImgKnob KnobImage="knob-strip.png" Frames="8" Disabled="true"/></Parameter>
  <Parameter ID="btn_Latch" Type="ImgButton" PosX="60" PosY="10" Width="20" Height="30" Default="1">
    <ImgButton ButtonImage="button.png" ButtonType="Latch" Frames="2"/></Parameter>
  <Parameter ID="btn_Single" Type="SingleImgButton" PosX="90" PosY="10" Width="32" Height="32">
    <SingleImgButton ButtonImage="icon.png" Opacity="0.5" Mouse="false"/></Parameter>
  <Parameter ID="sld_Damper" Type="ImgSlider" PosX="130" PosY="10" Width="30" Height="222" Min="0" Max="1" Default="0.5">
    <ImgSlider SliderImage="thumb.png"/></Parameter>
  <Parameter ID="sld_Plain" Label="Plain" Type="Slider" PosX="10" PosY="250" Width="300" Height="20" Min="0" Max="2" Step="0.5" Default="1">
    <Slider LabelWidth="80"/></Parameter>
  <Parameter ID="sld_Knob" Label="Knob" Type="CustomKnob" PosX="170" PosY="10" Width="50" Height="50" Min="0" Max="1" Default="0.3">
    <CustomKnob NotchColor="0xFF00FF00" InnerLabel="VOL"/></Parameter>
  <Parameter ID="sld_Bar" Label="Bar" Type="CustomSlider" PosX="230" PosY="10" Width="150" Height="30" Min="0" Max="1" Default="0.4" Shadow="0x80000000,15,2,2">
    <CustomSlider Color="0xFFD6CF92" LabelPosition="Left"/></Parameter>
  <Parameter ID="cmb_Plain" Label="Choice" Type="ComboBox" PosX="10" PosY="280" Width="100" Height="20" Default="11">
    <ComboBox Editable="TRUE"><Item ID="1" Text="One"/><Item ID="11" Text="Eleven"/><Item ID="2" Text="Two"/></ComboBox></Parameter>
  <Parameter ID="btn_Tick" Label="Tick" Type="ToggleButton" PosX="120" PosY="280" Width="60" Height="20" Default="1"/>
  <Parameter ID="btn_Radio" Label="R" Type="RadioButton" PosX="190" PosY="280" Width="30" Height="20">
    <RadioButton GroupID="7" Edge="left" OffColor="0xFFF0F0F0" OnColor="0xFF101010"/></Parameter>
  <Parameter ID="btn_Text" Label="Press" Type="TextButton" PosX="230" PosY="280" Width="60" Height="20"><TextButton Color="0xFF336699"/></Parameter>
  <Parameter ID="lbl_Title" Type="Label" PosX="10" PosY="200" Width="200" Height="24">
    <Label Color="0xFFFF8080" Style="bold ITALIC" Justify="centered">	WARNING!!!	 </Label></Parameter>
  <Parameter Type="Label" PosX="10" PosY="230" Width="50" Height="10"><Label Mouse="true">x</Label></Parameter>
  <Parameter ID="pad" Type="PadXY" PosX="300" PosY="100" Width="100" Height="100">
    <PadXY KnobImage="icon.png" MarginX="2" MarginY="3" ParameterID_X="sld_X" ParameterID_Y="sld_Y"/></Parameter>
  <Parameter ID="meter_Needle" Type="NeedleVuMeter" PosX="300" PosY="210" Width="20" Height="10">
    <NeedleVuMeter NeedleImage="knob-strip.png" Frames="8"/></Parameter>
  <Parameter ID="sel_Slide" Type="ImgSlideSelector" PosX="330" PosY="210" Width="20" Height="10">
    <ImgSlideSelector SlideImage="slide-strip.png" Frames="4" ShowArrows="true"/></Parameter>
  <Parameter ID="text_Notes" Type="TextEditor" PosX="10" PosY="150" Width="100" Height="40">
    <TextEditor Color="0xFF202020" ReadOnly="true"/></Parameter>
  <Parameter ID="meter_Level" Type="vuMeter" PosX="360" PosY="210" Width="10" Height="80">
    <vuMeter Color="0xFF000000" Green="5" Yellow="3" Red="2" dbMin="-48" dbMax="6" HoldPeak="true" HoldTime="40"/></Parameter>
  <Parameter ID="anim" Type="ImgAnimation" PosX="380" PosY="210" Width="20" Height="10">
    <imganimation AnimationImage="knob-strip.png" Frames="8"/></Parameter>
  <Parameter ID="btn_Rocker" Label="Wah" Type="RockerSwitch" PosX="10" PosY="120" Width="80" Height="30" Default="1">
    <RockerSwitch OnLabel="YES" OffLabel="NO"/></Parameter>
)";

void addTestPictures()
{
    // knob-strip.png is 8 frames of 10 rows, 80 rows in all. thumb.png is 66 rows tall, which sets
    // the damper's travel below.
    addStrip ("knob-strip.png", 8, 20, 10);
    addStrip ("button.png", 2, 20, 30);
    addStrip ("slide-strip.png", 4, 20, 10, false);
    addPicture ("icon.png", makeStrip (1, 16, 16));
    addPicture ("thumb.png", makeStrip (1, 30, 66));
}
} // namespace

TEST (Builder, BuildsEveryTypeWithItsBoundsIDAndSettings)
{
    addTestPictures();
    // The product code, name, size and page name checked below come from the frame that layoutWith
    // puts around the parameters.
    const auto ui = build (layoutWith (everyTypeLayout));
    ASSERT_EQ (ui->pages.size(), 1);
    EXPECT_EQ (ui->productCode, "QTST");
    EXPECT_EQ (ui->productName, "Test");
    EXPECT_EQ (ui->getBounds(), juce::Rectangle<int> (0, 0, 400, 300));
    EXPECT_EQ (ui->pages[0]->getName(), "panel_main");
    EXPECT_EQ (ui->pages[0]->getDescription(), "Panel: MAIN");

    // Expected bounds equal each layout's PosX, PosY, Width and Height, with one exception.
    // sld_Plain's 80-pixel caption takes the left of its 300 pixels, so the slider starts at 10 +
    // 80 = 90 and is 300 - 80 = 220 wide. The label without an ID gets a generated one.
    const struct { const char* id; juce::Rectangle<int> bounds; } placed[] {
        { "sld_ImgKnob", { 10, 10, 40, 40 } }, { "btn_Latch", { 60, 10, 20, 30 } }, { "btn_Single", { 90, 10, 32, 32 } },
        { "sld_Damper", { 130, 10, 30, 222 } }, { "sld_Plain", { 90, 250, 220, 20 } }, { "sld_Knob", { 170, 10, 50, 50 } },
        { "sld_Bar", { 230, 10, 150, 30 } }, { "cmb_Plain", { 10, 280, 100, 20 } }, { "btn_Tick", { 120, 280, 60, 20 } },
        { "btn_Radio", { 190, 280, 30, 20 } }, { "btn_Text", { 230, 280, 60, 20 } }, { "lbl_Title", { 10, 200, 200, 24 } },
        { "pad", { 300, 100, 100, 100 } }, { "meter_Needle", { 300, 210, 20, 10 } }, { "sel_Slide", { 330, 210, 20, 10 } },
        { "text_Notes", { 10, 150, 100, 40 } }, { "meter_Level", { 360, 210, 10, 80 } }, { "anim", { 380, 210, 20, 10 } },
        { "btn_Rocker", { 10, 120, 80, 30 } }, { "_unnamed_label_5", { 10, 230, 50, 10 } },
    };
    for (const auto& p : placed)
    {
        // Searched from the first page, where every widget of this layout is placed.
        auto* widget = ui->getChildComponentByID (p.id, ui->pages[0]);
        ASSERT_NE (widget, nullptr) << p.id;
        EXPECT_EQ (widget->getBounds(), p.bounds) << p.id;
        EXPECT_TRUE (widget->isVisible()) << p.id;
    }

    // Each type sits in its list, one widget each (the unnamed label is the sixth label: five captions before it).
    EXPECT_EQ (ui->groups.size(), 1);
    EXPECT_EQ (ui->imgKnobs.size(), 1);
    EXPECT_EQ (ui->imgButtons.size(), 1);
    EXPECT_EQ (ui->singleImgButtons.size(), 1);
    EXPECT_EQ (ui->imgSliders.size(), 1);
    EXPECT_EQ (ui->sliders.size(), 3);
    EXPECT_EQ (ui->comboBoxes.size(), 1);
    EXPECT_EQ (ui->toggleButtons.size(), 2);
    EXPECT_EQ (ui->textButtons.size(), 2);
    EXPECT_EQ (ui->labels.size(), 2 + 5);
    EXPECT_EQ (ui->pads.size(), 1);
    EXPECT_EQ (ui->needleMeters.size(), 1);
    EXPECT_EQ (ui->slideSelectors.size(), 1);
    EXPECT_EQ (ui->textEditors.size(), 1);
    EXPECT_EQ (ui->vuMeters.size(), 1);
    EXPECT_EQ (ui->animations.size(), 1);
    // The one shadow comes from sld_Bar's Shadow attribute.
    EXPECT_EQ (ui->shadows.size(), 1);

    auto* group = ui->groups[0];
    EXPECT_EQ (group->getText(), "FRAME");
    EXPECT_EQ (group->getBounds(), juce::Rectangle<int> (5, 6, 300, 100));
    // Per channel: 224 / 1.8 = 124.4 gives 0x7c, 192 / 1.8 = 106.7 gives 0x6a, and 144 / 1.8 = 80
    // gives 0x50.
    EXPECT_EQ (group->findColour (juce::GroupComponent::outlineColourId).getARGB(), 0xff7c6a50u); // 0xE0C090 x 1/1.8, truncated

    auto* imgKnob = find<ImgRotaryKnob> (*ui, "sld_ImgKnob");
    EXPECT_EQ (imgKnob->getFrameCount(), 8);
    // Disabled="true" in the ImgKnob element leaves the knob disabled. Its value starts at
    // Default, 5, within the range 0 to 10.
    EXPECT_FALSE (imgKnob->isEnabled());
    EXPECT_EQ (imgKnob->getValue(), 5.0);
    EXPECT_EQ (imgKnob->getMouseDragSensitivity(), 128);

    EXPECT_FALSE (find<ImgToggleButton> (*ui, "btn_Latch")->getToggleState()); // Default is not used
    EXPECT_EQ (find<SingleFrameImgButton> (*ui, "btn_Single")->getOpacity(), 0.5f);
    bool clicks = true, childClicks = true;
    // Mouse="false" stops both the button and its children from taking clicks. The flags start
    // true, so a call that set nothing would fail the check.
    find<SingleFrameImgButton> (*ui, "btn_Single")->getInterceptsMouseClicks (clicks, childClicks);
    EXPECT_FALSE (clicks || childClicks);

    auto* damper = find<ImgVerticalSlider> (*ui, "sld_Damper");
    // Travel is the slider's height less the thumb picture's height: 222 - 66 = 156 pixels.
    EXPECT_EQ (damper->getTravel(), 222 - 66);
    EXPECT_EQ (damper->getMouseDragSensitivity(), 128);
    // A double-click returns the damper to Default, 0.5.
    EXPECT_EQ (damper->getDoubleClickReturnValue(), 0.5);

    auto* plain = find<juce::Slider> (*ui, "sld_Plain");
    EXPECT_EQ (plain->getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (plain->getInterval(), 0.5);
    EXPECT_EQ (plain->getTextBoxPosition(), juce::Slider::TextBoxRight);
    EXPECT_EQ (plain->getMouseDragSensitivity(), 300);
    // Captions enter the labels list in layout order, so labels[0] belongs to Plain, labels[1] to
    // Knob and labels[2] to Bar.
    auto* plainCaption = ui->labels[0];
    EXPECT_EQ (plainCaption->getAttachedComponent(), plain);
    EXPECT_TRUE (plainCaption->isAttachedOnLeft());

    auto* knob = find<QelCustomKnob> (*ui, "sld_Knob");
    EXPECT_EQ (knob->getName(), "sld_Knob");
    EXPECT_EQ (knob->getKnobLookAndFeel().innerLabel, "VOL");
    EXPECT_EQ (knob->findColour (juce::Slider::thumbColourId).getARGB(), 0xff00ff00u);
    EXPECT_EQ (knob->findColour (juce::Slider::backgroundColourId).getARGB(), 0xff404040u);
    // The knob's caption is centred rather than attached on the left, while LabelPosition="Left"
    // puts the bar's caption on its left.
    EXPECT_EQ (ui->labels[1]->getJustificationType(), juce::Justification::centred);
    EXPECT_FALSE (ui->labels[1]->isAttachedOnLeft());

    auto* bar = find<QelCustomSlider> (*ui, "sld_Bar");
    EXPECT_EQ (bar->getBarColour().getARGB(), 0xffd6cf92u);
    EXPECT_TRUE (ui->labels[2]->isAttachedOnLeft());

    auto* combo = find<juce::ComboBox> (*ui, "cmb_Plain");
    EXPECT_EQ (combo->getSelectedId(), 11);  // the item whose ID is 11, not the eleventh
    EXPECT_EQ (combo->getText(), "Eleven");
    EXPECT_TRUE (combo->isTextEditable());

    EXPECT_TRUE (find<juce::ToggleButton> (*ui, "btn_Tick")->getToggleState());
    auto* radio = find<juce::TextButton> (*ui, "btn_Radio");
    EXPECT_EQ (radio->getRadioGroupId(), 7);
    // Edge="left" makes this the left end of a group: its right side joins the next button and its
    // left side stays free.
    EXPECT_FALSE (radio->isConnectedOnLeft());
    EXPECT_TRUE (radio->isConnectedOnRight());
    // The text is black over the near-white OffColor and white over the near-black OnColor.
    EXPECT_EQ (radio->findColour (juce::TextButton::textColourOffId), juce::Colours::black);
    EXPECT_EQ (radio->findColour (juce::TextButton::textColourOnId), juce::Colours::white);
    EXPECT_EQ (find<juce::TextButton> (*ui, "btn_Text")->findColour (juce::TextButton::buttonColourId).getARGB(), 0xff336699u);

    auto* title = find<juce::Label> (*ui, "lbl_Title");
    // Tabs and spaces around the element's text are trimmed.
    EXPECT_EQ (title->getText(), "WARNING!!!");
    EXPECT_EQ (title->getFont().getHeight(), 15.0f);
    // Style words match regardless of case, so "bold ITALIC" sets both.
    EXPECT_TRUE (title->getFont().isBold() && title->getFont().isItalic());
    EXPECT_EQ (title->getJustificationType(), juce::Justification::centred);
    title->getInterceptsMouseClicks (clicks, childClicks);
    // A Label takes no clicks unless Mouse="true" is given, which is what makes the unnamed label
    // a ClickableLabel.
    EXPECT_FALSE (clicks);
    EXPECT_NE (find<PluginUI::ClickableLabel> (*ui, "_unnamed_label_5"), nullptr);

    EXPECT_EQ (find<QelPadXY> (*ui, "pad")->getValueX(), 0.5f);
    EXPECT_EQ (find<NeedleVuMeter> (*ui, "meter_Needle")->getFrameCount(), 8);
    EXPECT_EQ (find<QelImageSlideSelector> (*ui, "sel_Slide")->getFrameCount(), 4);
    auto* notes = find<juce::TextEditor> (*ui, "text_Notes");
    // Read-only and multi-line, yet Return does not start a new line.
    EXPECT_TRUE (notes->isReadOnly() && notes->isMultiLine());
    EXPECT_FALSE (notes->getReturnKeyStartsNewLine());

    auto* level = find<QelVuMeter2> (*ui, "meter_Level");
    // The segment count is Green + Yellow + Red: 5 + 3 + 2 = 10.
    EXPECT_EQ (level->getSegmentCount(), 10);
    EXPECT_EQ (level->getHoldTime(), 250);  // HoldTime clamped to 10, times 25 paints
    EXPECT_EQ (level->getDecibelMinimum(), -48.0f);

    auto* rocker = find<QelRockerSwitch> (*ui, "btn_Rocker");
    // Default="1" turns the rocker on, unlike the latch button, whose Default is not used.
    EXPECT_TRUE (rocker->getToggleState());
    EXPECT_EQ (rocker->getOnLabel(), "YES");
}

TEST (Builder, MissingPicturesUnknownTypesAndFailedRestrictionsSkipOnlyThatWidget)
{
    addTestPictures();
    // Built with "Mac " as the second argument of build, which the Restriction elements are
    // checked against.
    const auto ui = build (layoutWith (R"(
        <Parameter ID="a" Type="ImgKnob" Width="5" Height="5"><ImgKnob KnobImage="nowhere.png" Frames="8"/></Parameter>
        <Parameter ID="b" Type="Spinner" Width="5" Height="5"/>
        <Parameter ID="c" Type="imgknob" Width="5" Height="5"><ImgKnob KnobImage="knob-strip.png"/></Parameter>
        <Parameter ID="d" Type="TextButton" Width="5" Height="5"><Restriction HideIf="Mac"/></Parameter>
        <Parameter ID="e" Type="TextButton" Width="5" Height="5"><restriction ShowIf="Windows Mac"/></Parameter>
        <Parameter ID="f" Type="ImgKnob" Width="5" Height="5"/>
        <Parameter ID="g" Type="TextButton" Width="5" Height="5"><Restriction ShowIf="Standalone"/></Parameter>
        <Parameter ID="ok" Type="TextButton" Width="5" Height="5"/>)"), "Mac ");

    // a names a picture never added and b an unknown type. c's type differs from ImgKnob only in
    // case. d is hidden on Mac, f has no ImgKnob element naming a picture, and g is shown only in
    // the standalone program.
    for (const auto* absent : { "a", "b", "c", "d", "f", "g" })
        EXPECT_EQ (ui->getChildComponentByID (absent, ui->pages[0]), nullptr) << absent;
    // e's ShowIf lists Mac, so e stays. ok has no restriction, which shows that skipping the
    // others removed nothing else.
    EXPECT_NE (ui->getChildComponentByID ("e", ui->pages[0]), nullptr);
    EXPECT_NE (ui->getChildComponentByID ("ok", ui->pages[0]), nullptr);
}

TEST (Builder, ZeroOrAbsentFramesAreClampedToWhatTheTypeAllows)
{
    addTestPictures();
    const auto ui = build (layoutWith (R"(
        <Parameter ID="k" Type="ImgKnob"><ImgKnob KnobImage="knob-strip.png" Frames="0"/></Parameter>
        <Parameter ID="b" Type="ImgButton"><ImgButton ButtonImage="button.png" ButtonType="Latch"/></Parameter>
        <Parameter ID="m" Type="ImgButton"><ImgButton ButtonImage="button.png" Frames="0"/></Parameter>
        <Parameter ID="s" Type="ImgSlideSelector"><ImgSlideSelector SlideImage="slide-strip.png" Frames="1"/></Parameter>
        <Parameter ID="n" Type="NeedleVuMeter"><NeedleVuMeter NeedleImage="knob-strip.png" Frames="-5"/></Parameter>
        <Parameter ID="h" Type="ImgKnob"><ImgKnob KnobImage="knob-strip.png" Frames="999999"/></Parameter>)"));

    // A Frames value below the type's minimum rises to it. 0, a missing value and -5 become 1 for
    // the knob, the latch and the needle. The slide selector's 1 becomes 2.
    EXPECT_EQ (find<ImgRotaryKnob> (*ui, "k")->getFrameCount(), 1);
    EXPECT_EQ (find<ImgToggleButton> (*ui, "b")->getFrameCount(), 1);
    EXPECT_EQ (find<ImgToggleButton> (*ui, "m")->getFrameCount(), 2);   // momentary buttons always use 2
    EXPECT_EQ (find<QelImageSlideSelector> (*ui, "s")->getFrameCount(), 2);
    EXPECT_EQ (find<NeedleVuMeter> (*ui, "n")->getFrameCount(), 1);
    // knob-strip.png has 8 x 10 = 80 rows, so 999999 is cut down to 80.
    EXPECT_EQ (find<ImgRotaryKnob> (*ui, "h")->getFrameCount(), 80);   // never more frames than rows
}

TEST (Builder, CaptionsDefaultToWhiteFifteenPixels)
{
    const auto ui = build (layoutWith (R"(
        <Parameter ID="a" Label="A" Type="CustomSlider" Width="100" Height="20"/>
        <Parameter ID="b" Label="B" LabelColor="0xFF102030" LabelSize="22" Type="CustomSlider" Width="100" Height="20"/>
        <Parameter ID="c" Label="C" LabelColor="" Type="CustomSlider" Width="100" Height="20"/>
        <Parameter ID="r" Type="RockerSwitch" Width="80" Height="30"/>)"));

    ASSERT_EQ (ui->labels.size(), 3);  // the rocker without Label gets no caption
    EXPECT_EQ (ui->labels[0]->findColour (juce::Label::textColourId), juce::Colours::white);
    EXPECT_EQ (ui->labels[0]->getFont().getHeight(), 15.0f);
    EXPECT_EQ (ui->labels[1]->findColour (juce::Label::textColourId).getARGB(), 0xff102030u);
    EXPECT_EQ (ui->labels[1]->getFont().getHeight(), 22.0f);
    // An empty LabelColor gives colour 0, which is fully transparent, not the white default.
    EXPECT_EQ (ui->labels[2]->findColour (juce::Label::textColourId).getARGB(), 0u);
}

TEST (Builder, OnePageHasNoTabBarSeveralDo)
{
    const auto one = build (layoutWith ({}));
    // With one page the tab bar has depth 0, so no bar shows.
    EXPECT_EQ (one->tabs->getTabBarDepth(), 0);

    // Only p1 and p2 become pages, and their Name attributes become the tab names in order.
    const auto two = build (R"(<product Code="X"><mainwindow><Panel ID="p1" Name="ONE"/><panel ID="skipped"/><Panel ID="p2" Name="TWO"/></mainwindow><MainWindow><Panel/></MainWindow></product>)");
    ASSERT_EQ (two->pages.size(), 2);
    EXPECT_GT (two->tabs->getTabBarDepth(), 0);
    EXPECT_EQ (two->tabs->getTabNames(), juce::StringArray ({ "ONE", "TWO" }));
    EXPECT_EQ (two->tabs->getTabContentComponentByTabName ("TWO"), two->pages[1]);
    // A name that matches no tab gives nullptr.
    EXPECT_EQ (two->tabs->getTabContentComponentByTabName ("THREE"), nullptr);
}

TEST (Builder, UnreadableLayoutsBuildAnEmptyInterface)
{
    // Empty text, text that is not XML, XML cut short, a root other than Product, and a Product
    // with no MainWindow. Each must build an interface with no pages and no tabs.
    for (const auto* text : { "", "not xml", "<Product", "<Window><MainWindow><Panel/></MainWindow></Window>", "<Product Width=\"10\"/>" })
    {
        const auto ui = build (text);
        EXPECT_TRUE (ui->pages.isEmpty()) << text;
        EXPECT_EQ (ui->tabs->getNumTabs(), 0) << text;
    }
}

TEST (Builder, PageBackgroundsAreTheFirstChildAtTheirOwnSize)
{
    addPicture ("page-back.png", makeStrip (1, 64, 32));
    // The page gets a 64 x 32 Background picture and a Color that becomes its tab colour.
    const auto ui = build (layoutWith (R"(<Parameter ID="b" Type="TextButton" Width="5" Height="5"/>)",
                                       R"(ID="p" Name="P" Color="0xFF202020" Background="page-back.png")"));
    ASSERT_EQ (ui->backgrounds.size(), 1);
    // Child 0 of the page, so every widget added after it is drawn over it.
    EXPECT_EQ (ui->pages[0]->getChildComponent (0), ui->backgrounds[0]);
    // Sized to the picture, not to the page.
    EXPECT_EQ (ui->backgrounds[0]->getBounds(), juce::Rectangle<int> (0, 0, 64, 32));
    EXPECT_EQ (ui->tabs->getTabBackgroundColour (0).getARGB(), 0xff202020u);
}

TEST (Builder, AudioMidiSettingsPageOnlyInTheStandaloneApplication)
{
    const auto layout = juce::String (R"(<Product Width="1024" Height="512"><MainWindow>
        <Panel ID="panel_main" Name="MAIN"/>
        <Panel ID="panel_device_settings" Name="DEVICE SETTINGS" Color="0xFF000000" SpecialFunction="AudioMidiSettings"
               WithCloseButton="True" ContentColor="0xFF323230"><Parameter ID="x" Type="TextButton"/></Panel>
        <Panel ID="second" Name="AGAIN" SpecialFunction="AudioMidiSettings"><Parameter ID="y" Type="TextButton"/></Panel>
        </MainWindow></Product>)");

    // Outside the standalone program, settings pages are dropped with their contents: one page
    // remains and neither x nor y is built.
    const auto plugin = build (layout, "Mac ");
    EXPECT_EQ (plugin->pages.size(), 1);
    EXPECT_EQ (plugin->textButtons.size(), 0);

    PluginUI::AudioMidiSettingsRequest asked;
    // The hook that makes the settings content is a static member, so it is cleared right after
    // the build to keep later tests from calling it.
    PluginUI::createAudioMidiSettings = [&asked] (const PluginUI::AudioMidiSettingsRequest& request)
    {
        asked = request;
        return std::make_unique<juce::Component> ("settings");
    };
    const auto standalone = build (layout, "Standalone ");
    PluginUI::createAudioMidiSettings = nullptr;

    ASSERT_EQ (standalone->pages.size(), 3);   // the second settings page is an empty tab
    // The width is the 1024-pixel product less 10 pixels on each side: 1024 - 20 = 1004.
    EXPECT_EQ (asked.width, 1004);
    EXPECT_TRUE (asked.hasContentColour);
    EXPECT_EQ (asked.contentColour.getARGB(), 0xff323230u);
    ASSERT_NE (standalone->settingsComponent, nullptr);
    EXPECT_EQ (standalone->settingsComponent->getBounds(), juce::Rectangle<int> (0, 0, 1004, 690));
    // The viewport sits 10 pixels in on both axes and is 512 - 20 = 492 tall, so the 690-pixel
    // content scrolls inside it.
    EXPECT_EQ (standalone->settingsViewport.getBounds(), juce::Rectangle<int> (10, 10, 1004, 492));
    EXPECT_EQ (standalone->settingsViewport.getViewedComponent(), standalone->settingsComponent.get());
    EXPECT_EQ (standalone->settingsViewport.getParentComponent(), standalone->pages[1]);

    // WithCloseButton="True" adds a CLOSE button with a fixed ID and fixed bounds on the settings
    // page.
    auto* close = dynamic_cast<juce::TextButton*> (standalone->getChildComponentByID ("btn_CloseAudioMidiSettingsPanel", standalone->pages[1]));
    ASSERT_NE (close, nullptr);
    EXPECT_EQ (close->getButtonText(), "CLOSE");
    EXPECT_EQ (close->getBounds(), juce::Rectangle<int> (10, 10, 80, 30));
    // The settings page keeps its own parameters as well.
    EXPECT_NE (standalone->getChildComponentByID ("x", standalone->pages[1]), nullptr);
    EXPECT_EQ (standalone->pages[2]->getNumChildComponents(), 0);
}

TEST (Builder, ChildSearchGoesDownThroughTheChildAtTheStartIndex)
{
    // A bare PluginUI not made by build, so its only children are the tabs and a.
    PluginUI ui;
    juce::Component a, b, c, target;
    target.setComponentID ("t");
    ui.addChildComponent (a);        // the tabs are child 0, a is child 1
    a.addChildComponent (b);
    a.addChildComponent (c);
    c.addChildComponent (target);

    EXPECT_EQ (ui.getChildComponentByID ("t", &a, 1), &target);      // into a's child 1 (c)
    EXPECT_EQ (ui.getChildComponentByID ("t", &a, 0), nullptr);       // into b, then b's child 1 does not exist
    EXPECT_EQ (ui.getChildComponentByID ("t", &c), &target);
    EXPECT_EQ (ui.getChildComponentByID ("t"), nullptr);               // into the tabs, not into a
}

TEST (Builder, TabsAreSelectedByNameAndReported)
{
    const auto ui = build (R"(<Product><MainWindow><Panel Name="MAIN"/><Panel Name="HELP"/><Panel Name="SETTINGS"/></MainWindow></Product>)");
    std::vector<std::pair<int, juce::String>> changes;
    ui->onTabChange = [&changes] (int index, const juce::String& name) { changes.emplace_back (index, name); };

    ui->setCurrentTabByName ("SETTINGS");
    // A name with no tab changes nothing and reports nothing, so three calls record two changes.
    ui->setCurrentTabByName ("NOWHERE");
    ui->setCurrentTabByName ("HELP");

    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0], std::make_pair (2, juce::String ("SETTINGS")));
    EXPECT_EQ (changes[1], std::make_pair (1, juce::String ("HELP")));
    // The last successful selection, HELP at index 1, stays current.
    EXPECT_EQ (ui->tabs->getCurrentTabIndex(), 1);
}

TEST (Builder, EveryPageIsDeletedOnceWithTheInterface)
{
    addTestPictures();
    // A SafePointer turns null when its component is deleted, so the pointers show deletion
    // without touching freed memory.
    juce::Array<juce::Component::SafePointer<juce::Component>> pages;
    {
        // A second page, TWO, is added so that one page is shown and one is hidden when the
        // interface is destroyed.
        const auto ui = build (layoutWith (everyTypeLayout) .replace ("</MainWindow>", "<Panel Name=\"TWO\"/></MainWindow>"));
        ui->setSize (400, 300);
        ui->setVisible (true);
        // Switching tabs on a visible interface moves the pages through both the shown and the
        // hidden state before teardown.
        ui->setCurrentTabByName ("TWO");
        for (auto* page : ui->pages)
            pages.add (page);
        ASSERT_EQ (pages.size(), 2);
    }
    // Once the scope has ended, every page must be gone.
    for (auto& page : pages)
        EXPECT_EQ (page.getComponent(), nullptr);
}
