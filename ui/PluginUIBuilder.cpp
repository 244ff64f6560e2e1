// PluginUI: building pages and widgets from the layout.
#include "ui/PluginUI.h"

#include "ui/LargerPicture.h"
#include "ui/LayoutValues.h"

#include <map>

using namespace QelLayout;

namespace
{
    // Real layouts nest a few levels; far deeper text would exhaust the stack of the XML reader.
    constexpr int maxLayoutDepth = 64;
    // The shipped layout is about 23,000 characters; far longer text is no layout of ours.
    constexpr int maxLayoutCharacters = 1 << 20;
    // Height of the audio/MIDI settings component; the viewport around it takes the page's
    // settings height, and the remaining part is reached by vertical scrolling.
    constexpr int settingsComponentHeight = 690;

    // Exact, case-sensitive match: "top", an empty word or any other position counts as not top.
    bool isTop (const juce::String& positionWord) { return positionWord == "Top"; }

    /** Black text on light colours, white on dark ones. */
    juce::Colour contrastingText (juce::Colour background)
    {
        // A brightness of 0.5 or more gives black text, so mid grey takes black and anything
        // darker takes white.
        return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
    }
}

/** What every builder reads from one Parameter element. */
struct PluginUI::WidgetLayout
{
    // Holds references to the type element and the page, so a layout must not outlive the
    // buildWidget call that creates it on the stack.
    WidgetLayout (const juce::XmlElement& type, juce::Component& pageOfWidget) : typeElement (type), page (pageOfWidget) {}

    const juce::XmlElement& typeElement;    // an empty element when the layout has none
    juce::Component& page;
    juce::String id, label;
    juce::Colour labelColour;
    // Overwritten in buildWidget by LabelSize, which falls back to the same 15.
    float labelSize = 15.0f;
    juce::Rectangle<int> bounds;
    double minimum = 0.0, maximum = 0.0, step = 0.0, defaultValue = 0.0;
    juce::String shadow;

    // These helpers read only from the type element; attributes on the Parameter element itself
    // (ID, Label, position, range) are read once in buildWidget.
    juce::String text (const char* name, const juce::String& fallback = {}) const { return typeElement.getStringAttribute (name, fallback); }
    bool flag (const char* name, bool fallback) const { return readBoolean (typeElement, name, fallback); }
    int integer (const char* name, int fallback = 0) const { return readInteger (typeElement, name, fallback); }
    juce::Colour colour (const char* name, const juce::String& fallback = {}) const { return readColour (typeElement, name, fallback); }
    bool hasColour (const char* name) const { return hasText (typeElement, name); }
};

// ------------------------------------------------------------------ document and pages
void PluginUI::ParseXmlUI (const juce::String& layoutText)
{
    // Checked before parsing: text longer than 1,048,576 characters, or nested deeper than
    // maxLayoutDepth, builds nothing and leaves the shell empty.
    if (layoutText.length() > maxLayoutCharacters || nestingDeeperThan (layoutText, maxLayoutDepth))
        return;

    // A parse failure, or a root other than Product in any letter case, also leaves the shell
    // empty, with no size set.
    const auto root = juce::parseXML (layoutText);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Product"))
        return;

    productCode = root->getStringAttribute ("Code");
    productName = root->getStringAttribute ("Name");

    // The layout's size becomes the shell's; setSize must run before the panels are built, because
    // buildSlideMenu sizes each menu from getLocalBounds.
    const auto width = readSize (*root, "Width");
    const auto height = readSize (*root, "Height");
    setSize (width, height);

    const auto* mainWindow = findChildIgnoringCase (*root, "MainWindow");
    if (mainWindow == nullptr)
        return;

    // Panels are built in document order and become tabs in that order. The settings area is 20
    // pixels smaller each way, so 800 x 600 gives 780 x 580, matching the viewport's 10-pixel
    // inset.
    for (const auto* panel : mainWindow->getChildIterator())
        if (panel->getTagName() == "Panel")
            buildPanel (*panel, width - 20, height - 20);

    // With a single page, the tab bar gets zero depth and the page fills the shell; the count
    // includes an audio/MIDI settings page when one was built.
    if (pages.size() == 1)
        tabs->setTabBarDepth (0);
}

void PluginUI::buildPanel (const juce::XmlElement& panel, int settingsWidth, int settingsHeight)
{
    // The settings panel is built only when platform contains Standalone; on any other platform it
    // makes no tab at all.
    const bool isAudioMidiSettings = panel.getStringAttribute ("SpecialFunction") == "AudioMidiSettings";
    if (isAudioMidiSettings && ! platform.contains ("Standalone"))
        return;

    const auto name = panel.getStringAttribute ("Name");
    // The page is owned by pages and takes the panel's ID as its component name; the tab colour
    // comes from the panel's Color.
    auto* page = pages.add (new juce::Component (panel.getStringAttribute ("ID")));
    page->setDescription ("Panel: " + name);
    tabs->addTab (name, readColour (panel, "Color"), page, true);

    // The background is added first, so every widget added later is drawn above it; it takes the
    // picture's own size rather than the page's, and a missing picture leaves the page without
    // one.
    if (const auto picture = image (panel.getStringAttribute ("Background")); picture.isValid())
    {
        auto* background = new LargerPicture::PageBackground();
        backgrounds.add (background);
        background->setImage (picture);
        // The doubled picture is kept alongside the normal one; it stays invalid when the artwork
        // has no larger version.
        background->larger = largerImage (panel.getStringAttribute ("Background"));
        background->setBounds (0, 0, picture.getWidth(), picture.getHeight());
        page->addAndMakeVisible (background);
    }

    // Once a settings component exists, any later settings panel returns here, keeping its tab and
    // background but building none of its widgets.
    if (isAudioMidiSettings)
    {
        if (settingsComponent != nullptr)
            return;
        buildAudioMidiSettings (panel, *page, settingsWidth, settingsHeight);
    }

    // Only Parameter children become widgets, in document order, so later widgets overlap earlier
    // ones.
    for (const auto* parameter : panel.getChildIterator())
        if (parameter->getTagName() == "Parameter")
            buildWidget (*parameter, *page);
}

void PluginUI::buildAudioMidiSettings (const juce::XmlElement& panel, juce::Component& page, int width, int height)
{
    // With no factory, or a factory that returns null, the page keeps only its background and the
    // optional close button.
    if (createAudioMidiSettings != nullptr)
    {
        AudioMidiSettingsRequest request;
        request.width = width;
        request.pageColour = readColour (panel, "Color");
        // hasContentColour tells the factory whether ContentColor was present at all, separately
        // from the colour read for it.
        request.hasContentColour = hasText (panel, "ContentColor");
        request.contentColour = readColour (panel, "ContentColor");
        settingsComponent = createAudioMidiSettings (request);
    }

    if (settingsComponent != nullptr)
    {
        // The component is the full 690 pixels tall inside a viewport of the page's settings
        // height; the viewport shows no scroll bars but still scrolls vertically, by wheel or by
        // drag with any input type.
        settingsComponent->setBounds (0, 0, width, settingsComponentHeight);
        settingsViewport.setBounds (10, 10, width, height);
        // Passing false means the viewport does not delete the component, which settingsComponent
        // owns.
        settingsViewport.setViewedComponent (settingsComponent.get(), false);
        settingsViewport.setScrollBarsShown (false, false, true, false);
        settingsViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        page.addAndMakeVisible (settingsViewport);
    }

    // The close button goes into textButtons with a fixed ID, so a click reports
    // btn_CloseAudioMidiSettingsPanel with 0 through buttonClicked; because it is added after the
    // viewport, it is drawn over the viewport's top-left corner.
    if (readBoolean (panel, "WithCloseButton", false))
    {
        auto* close = textButtons.add (new juce::TextButton ("CLOSE"));
        close->setComponentID ("btn_CloseAudioMidiSettingsPanel");
        close->setBounds (10, 10, 80, 30);
        close->setColour (juce::TextButton::buttonColourId, juce::Colours::transparentBlack);
        close->addListener (this);
        page.addAndMakeVisible (close);
    }
}

// ------------------------------------------------------------------ one widget
void PluginUI::buildWidget (const juce::XmlElement& parameter, juce::Component& page)
{
    // A Restriction child, matched in any letter case, is tested against platform before anything
    // else; a refused widget is skipped entirely.
    if (const auto* restriction = findChildIgnoringCase (parameter, "Restriction"))
        if (! restrictionAllows (*restriction, platform))
            return;

    using Builder = void (PluginUI::*) (const WidgetLayout&);
    // Built once, on first use; the Type attribute must match a key exactly, including letter case
    // (vuMeter starts with a lower-case letter).
    static const std::map<juce::String, Builder> builders {
        { "Group", &PluginUI::buildGroup },
        { "ImgKnob", &PluginUI::buildImgKnob },
        { "ImgButton", &PluginUI::buildImgButton },
        { "SingleImgButton", &PluginUI::buildSingleImgButton },
        { "ImgSlider", &PluginUI::buildImgSlider },
        { "Slider", &PluginUI::buildSlider },
        { "CustomSlider", &PluginUI::buildCustomSlider },
        { "CustomKnob", &PluginUI::buildCustomKnob },
        { "ComboBox", &PluginUI::buildComboBox },
        { "CustomComboBox", &PluginUI::buildCustomComboBox },
        { "ToggleButton", &PluginUI::buildToggleButton },
        { "RadioButton", &PluginUI::buildRadioButton },
        { "TextButton", &PluginUI::buildTextButton },
        { "Label", &PluginUI::buildLabel },
        { "PadXY", &PluginUI::buildPadXY },
        { "NeedleVuMeter", &PluginUI::buildNeedleVuMeter },
        { "Keyboard", &PluginUI::buildKeyboard },
        { "HtmlView", &PluginUI::buildHtmlView },
        { "TableList", &PluginUI::buildTableList },
        { "ImgSlideSelector", &PluginUI::buildImgSlideSelector },
        { "TextField", &PluginUI::buildTextField },
        { "TextEditor", &PluginUI::buildTextEditor },
        { "vuMeter", &PluginUI::buildVuMeter },
        { "ImgAnimation", &PluginUI::buildImgAnimation },
        { "SlideMenu", &PluginUI::buildSlideMenu },
        { "RockerSwitch", &PluginUI::buildRockerSwitch },
    };

    const auto type = parameter.getStringAttribute ("Type");
    const auto builder = builders.find (type);
    // An unknown or empty Type builds nothing.
    if (builder == builders.end())
        return;

    // A missing type element reads as an empty one: every attribute takes its default.
    static const juce::XmlElement noTypeElement ("None");
    const juce::XmlElement* typeElement = nullptr;
    // Groups and toggle buttons read nothing from a type element, so none is looked up and they
    // get the empty one.
    if (type != "Group" && type != "ToggleButton")
        typeElement = findChildIgnoringCase (parameter, type);

    WidgetLayout layout { typeElement != nullptr ? *typeElement : noTypeElement, page };
    layout.id = parameter.getStringAttribute ("ID");
    layout.label = parameter.getStringAttribute ("Label");
    layout.labelColour = readColour (parameter, "LabelColor", "0xFFFFFFFF");
    layout.labelSize = (float) readReal (parameter, "LabelSize", 15.0);
    // Position and size come from the Parameter element for every type; each builder decides
    // whether to apply them.
    layout.bounds = { readPixels (parameter, "PosX"), readPixels (parameter, "PosY"),
                    readSize (parameter, "Width"), readSize (parameter, "Height") };

    // Groups carry no value, so their range, default and shadow stay empty.
    if (type != "Group")
    {
        layout.minimum = readReal (parameter, "Min");
        layout.maximum = readReal (parameter, "Max");
        layout.step = readReal (parameter, "Step");
        layout.defaultValue = readReal (parameter, "Default");
        layout.shadow = parameter.getStringAttribute ("Shadow");
    }

    (this->*(builder->second)) (layout);
}

// ------------------------------------------------------------------ shared steps
juce::Image PluginUI::image (const juce::String& fileName) const
{
    // Every picture goes through the resources lookup; builders treat an invalid result as a
    // missing picture.
    return QelResources::loadImage (resources, fileName);
}

juce::Image PluginUI::largerImage (const juce::String& fileName) const
{
    // An empty name skips the lookup and yields an invalid image, the same result as a missing
    // larger file.
    return fileName.isEmpty() ? juce::Image() : image (LargerPicture::fileNameFor (fileName));
}

void PluginUI::place (juce::Component& widget, const WidgetLayout& layout, bool setBounds)
{
    // The ID is what Update, notify and findShownWidget match against, and the name comes from the
    // caption text; with setBounds false, the caller positions the widget itself.
    widget.setComponentID (layout.id);
    widget.setName (layout.label);
    if (setBounds)
        widget.setBounds (layout.bounds);
    layout.page.addAndMakeVisible (widget);
}

void PluginUI::setUpSlider (juce::Slider& slider, const WidgetLayout& layout)
{
    // An empty or inverted range (a layout error) becomes one unit wide, so positions stay finite.
    const auto maximum = layout.maximum > layout.minimum ? layout.maximum : layout.minimum + 1.0;
    // A double click returns the slider to the layout default, and the default is set silently;
    // the listener is added last, so none of this setup reaches onValueChange.
    slider.setDoubleClickReturnValue (true, layout.defaultValue);
    // A negative step counts as 0, which makes the range continuous; Min 0 with Max 0 gives the
    // range 0 to 1.
    slider.setRange (layout.minimum, maximum, juce::jmax (0.0, layout.step));
    slider.setValue (layout.defaultValue, juce::dontSendNotification);
    // A full sweep takes at least 128 pixels of drag, and more for a larger widget: a 60 x 200
    // slider needs 200.
    slider.setMouseDragSensitivity (juce::jmax (128, layout.bounds.getWidth(), layout.bounds.getHeight()));
    slider.addListener (this);
}

void PluginUI::addCaption (juce::Component& widget, const WidgetLayout& layout, bool onLeft, bool centred)
{
    // Captions are owned by labels, so they count toward the index given to unnamed labels.
    auto* caption = labels.add (new juce::Label ({}, layout.label));
    caption->setColour (juce::Label::textColourId, layout.labelColour);
    caption->setFont (juce::Font (layout.labelSize));
    if (centred)
        caption->setJustificationType (juce::Justification::centred);
    layout.page.addAndMakeVisible (caption);
    // attachToComponent keeps the caption on the widget's left or above it, and the caption moves
    // with the widget.
    caption->attachToComponent (&widget, onLeft);
}

void PluginUI::addShadow (juce::Component& widget, const WidgetLayout& layout)
{
    if (layout.shadow.isEmpty())
        return;

    // parseShadow turns the Shadow text into the shadow; the shadower is owned by shadows and
    // follows the widget once setOwner is called.
    shadows.add (new juce::DropShadower (parseShadow (layout.shadow)))->setOwner (&widget);
}

// ------------------------------------------------------------------ the types
void PluginUI::buildGroup (const WidgetLayout& layout)
{
    // Created with the ID as component name and the label as its title; place is not used, so the
    // group has no component ID and no look-up by ID finds it.
    auto* group = groups.add (new juce::GroupComponent (layout.id, layout.label));
    const auto c = layout.labelColour;
    // Each colour channel is scaled by 0.5555556 and truncated, so 255 becomes 141 and 90 becomes
    // 50; alpha is kept as it is.
    const auto darker = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * 0.5555556f); };
    group->setColour (juce::GroupComponent::textColourId, c);
    group->setColour (juce::GroupComponent::outlineColourId,
                      juce::Colour (darker (c.getRed()), darker (c.getGreen()), darker (c.getBlue()), c.getAlpha()));
    group->setBounds (layout.bounds);
    layout.page.addAndMakeVisible (group);
}

void PluginUI::buildImgKnob (const WidgetLayout& layout)
{
    // Without a valid strip picture no knob is made, and the ID has no widget.
    const auto strip = image (layout.text ("KnobImage"));
    if (! strip.isValid())
        return;

    auto* knob = imgKnobs.add (new ImgRotaryKnob (strip, layout.integer ("Frames")));
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setSliderSnapsToMousePosition (false);
    // Disabled keeps the knob on screen but makes it ignore the mouse.
    knob->setEnabled (! layout.flag ("Disabled", false));
    place (*knob, layout);
    setUpSlider (*knob, layout);
}

void PluginUI::buildImgButton (const WidgetLayout& layout)
{
    const auto strip = image (layout.text ("ButtonImage"));
    if (! strip.isValid())
        return;

    // Only ButtonType Latch makes a latching button; any other value, or none, makes a button that
    // reports 0 at each click.
    const bool latch = layout.text ("ButtonType") == "Latch";
    auto* button = imgButtons.add (new ImgToggleButton (strip, layout.integer ("Frames"), latch, layout.text ("Action") == "Reversed"));
    button->setLargerStrip (largerImage (layout.text ("ButtonImage")));
    place (*button, layout);

    // A latching button reports its toggle state through buttonClicked; any other button bypasses
    // the listener and reports 0 at each click.
    if (latch)
        button->addListener (this);
    else
        button->onClick = [this, id = layout.id] { notify (id, 0.0); };
}

void PluginUI::buildSingleImgButton (const WidgetLayout& layout)
{
    const auto picture = image (layout.text ("ButtonImage"));
    if (! picture.isValid())
        return;

    // Opacity is clamped to 0..1, so 1.5 gives 1 and -0.2 gives 0; when absent, it is 1.
    const auto opacity = (float) juce::jlimit (0.0, 1.0, readReal (layout.typeElement, "Opacity", 1.0));
    auto* button = singleImgButtons.add (new SingleFrameImgButton (picture, opacity));
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    // Mouse false lets clicks pass through to whatever lies beneath.
    if (! layout.flag ("Mouse", true))
        button->setInterceptsMouseClicks (false, false);
    // A momentary button reports 1 while held and 0 at the release; others report clicks.
    if (layout.flag ("Momentary", false))
        button->onPress = [this, id = layout.id] (bool held) { notify (id, held ? 1.0 : 0.0); };
    else
        button->onClick = [this, id = layout.id] { notify (id, 0.0); };
    place (*button, layout);
}

void PluginUI::buildImgSlider (const WidgetLayout& layout)
{
    const auto thumb = image (layout.text ("SliderImage"));
    if (! thumb.isValid())
        return;

    // The background picture is optional here; only the thumb picture must load.
    auto* slider = imgSliders.add (new ImgVerticalSlider (thumb, image (layout.text ("SliderBackground"))));
    slider->setLargerThumb (largerImage (layout.text ("SliderImage")));
    slider->setSliderSnapsToMousePosition (false);
    place (*slider, layout);
    setUpSlider (*slider, layout);
    // Replaces the sensitivity set by setUpSlider with the larger side capped at 128: 40 x 300
    // gives 128 and 20 x 60 gives 60, where setUpSlider had given 300 and 128.
    slider->setMouseDragSensitivity (juce::jlimit (1, 128, juce::jmax (layout.bounds.getWidth(), layout.bounds.getHeight())));
}

void PluginUI::buildSlider (const WidgetLayout& layout)
{
    // IncDec and Vertical must match exactly; any other Orientation gives a horizontal slider.
    const auto orientation = layout.text ("Orientation");
    const bool vertical = orientation == "Vertical";
    auto* slider = sliders.add (new juce::Slider());
    slider->setSliderStyle (orientation == "IncDec" ? juce::Slider::IncDecButtons
                            : vertical              ? juce::Slider::LinearVertical
                                                    : juce::Slider::LinearHorizontal);
    // With Step 0 the value is continuous, and the text box shows two decimal places.
    if (layout.step == 0.0)
        slider->setNumDecimalPlacesToDisplay (2);
    slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider->setColour (juce::Slider::trackColourId, juce::Colours::darkgrey);
    slider->setColour (juce::Slider::backgroundColourId, juce::Colours::darkgrey);
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    // Pointed at the shared look-and-feel, which the destructor takes back from every slider.
    slider->setLookAndFeel (&lookAndFeel);

    bool captionOnLeft = false;
    if (vertical)
    {
        // A vertical slider fills its bounds, has no text box and gets its caption above.
        place (*slider, layout);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    else
    {
        // LabelWidth is cut from the left for the caption: x 10, width 200 and LabelWidth 60 put
        // the slider at x 70 with width 140, its last 40 pixels a text box. A LabelWidth wider
        // than the bounds leaves width 0.
        const auto labelWidth = readSize (layout.typeElement, "LabelWidth");
        place (*slider, layout, false);
        slider->setBounds (layout.bounds.getX() + labelWidth, layout.bounds.getY(),
                           juce::jmax (0, layout.bounds.getWidth() - labelWidth), layout.bounds.getHeight());
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, layout.bounds.getHeight());
        // The caption goes to the left of the slider unless ShowLabel is Top.
        captionOnLeft = ! isTop (layout.text ("ShowLabel"));
    }

    setUpSlider (*slider, layout);
    addCaption (*slider, layout, captionOnLeft);
}

void PluginUI::buildCustomKnob (const WidgetLayout& layout)
{
    auto* knob = new QelCustomKnob();
    sliders.add (knob);

    // Only the colours the layout gives are set on the knob's own look-and-feel; the others keep
    // their defaults.
    auto& look = knob->getKnobLookAndFeel();
    const std::pair<const char*, int> colours[] { { "BackgroundColor", juce::Slider::backgroundColourId },
                                                  { "OutlineColor", juce::Slider::textBoxOutlineColourId },
                                                  { "NotchColor", juce::Slider::thumbColourId } };
    for (const auto& [attribute, colourId] : colours)
        if (layout.hasColour (attribute))
            look.setColour (colourId, layout.colour (attribute));
    look.innerLabel = layout.text ("InnerLabel");

    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    // The optional text box sits below the knob, as wide as the knob and 20 pixels high.
    if (layout.flag ("ShowTextBox", false))
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, layout.bounds.getWidth(), 20);
    else
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    place (*knob, layout);
    // Replaces the caption text that place set as the name, so the knob's name is its ID.
    knob->setName (layout.id);
    setUpSlider (*knob, layout);
    // LabelPosition defaults to Top, so the centred caption goes above unless another position is
    // given.
    addCaption (*knob, layout, ! isTop (layout.text ("LabelPosition", "Top")), true);
}

void PluginUI::buildCustomSlider (const WidgetLayout& layout)
{
    // The drawing height is the bounds height less 4 pixels.
    auto* slider = new QelCustomSlider (layout.colour ("Color"), layout.flag ("MobileStyle", false),
                                        layout.bounds.getWidth(), layout.bounds.getHeight() - 4);
    sliders.add (slider);
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    place (*slider, layout);
    setUpSlider (*slider, layout);
    addCaption (*slider, layout, ! isTop (layout.text ("LabelPosition", "Top")));
    addShadow (*slider, layout);
}

void PluginUI::buildComboBox (const WidgetLayout& layout)
{
    auto* box = comboBoxes.add (new juce::ComboBox());
    // Any Editable text that contains "true", in any letter case, makes the box's text editable.
    box->setEditableText (layout.text ("Editable").containsIgnoreCase ("true"));
    box->setLookAndFeel (&lookAndFeel);
    // Items come from the Item children of the type element, in order, each with an integer ID.
    for (const auto* item : layout.typeElement.getChildIterator())
        if (item->getTagName() == "Item")
            box->addItem (item->getStringAttribute ("Text"), readInteger (*item, "ID"));
    // The default is truncated to an item ID and set silently, before the listener is attached.
    box->setSelectedId (truncateToInt (layout.defaultValue), juce::dontSendNotification);
    box->addListener (this);
    place (*box, layout);
    addCaption (*box, layout, ! isTop (layout.text ("LabelPosition", "Top")));
}

void PluginUI::buildCustomComboBox (const WidgetLayout& layout)
{
    auto* box = customComboBoxes.add (new QelCustomComboBox (layout.integer ("AnimationTime"), layout.flag ("DrawArrow", true),
                                                             layout.flag ("MenuMode", false)));
    const std::pair<const char*, int> colours[] { { "BackgroundColor", juce::ComboBox::backgroundColourId },
                                                  { "LabelBackgroundColor", juce::Label::backgroundColourId },
                                                  { "TextColor", juce::ComboBox::textColourId },
                                                  { "OutlineColor", juce::ComboBox::outlineColourId } };
    // Only the colours present in the layout are applied to the box.
    for (const auto& [attribute, colourId] : colours)
        if (layout.hasColour (attribute))
            box->setColour (colourId, layout.colour (attribute));

    box->setItemWidth (readSize (layout.typeElement, "ItemWidth"));
    box->setItemHeight (readSize (layout.typeElement, "ItemHeight"));
    box->setForceOpenBelow (layout.flag ("ForceOpenBelow", false));
    // A FontFace that does not load falls back to the default font.
    const auto typeface = QelResources::loadTypeface (resources, layout.text ("FontFace"));
    box->setFont (typeface != nullptr ? juce::Font (typeface) : juce::Font());

    for (const auto* item : layout.typeElement.getChildIterator())
        if (item->getTagName() == "Item")
            box->addItem (item->getStringAttribute ("Text"), readInteger (*item, "ID"), true, juce::Colours::transparentBlack);
    // The selection is set before onChange is assigned, so the default is not reported.
    box->setSelectedId (truncateToInt (layout.defaultValue));
    // Reports the selected item ID under the box's component ID; the captured pointer stays valid
    // because customComboBoxes owns the box for the life of the shell.
    box->onChange = [this, box] { notify (box->getComponentID(), box->getSelectedId()); };

    place (*box, layout);
    // Here LabelPosition has no default, so a captioned box gets its caption on the left unless
    // Top is given, unlike the other widgets.
    if (layout.label.isNotEmpty())
        addCaption (*box, layout, ! isTop (layout.text ("LabelPosition")));
    addShadow (*box, layout);
}

void PluginUI::buildToggleButton (const WidgetLayout& layout)
{
    auto* button = toggleButtons.add (new juce::ToggleButton (layout.label));
    // Any positive default starts the button on; the listener then reports 1 or 0 at each click.
    button->setToggleState (layout.defaultValue > 0.0, juce::dontSendNotification);
    button->addListener (this);
    place (*button, layout);
}

void PluginUI::buildRadioButton (const WidgetLayout& layout)
{
    auto* button = textButtons.add (new juce::TextButton (layout.label));
    // Buttons sharing a GroupID turn each other off, and toggling on click makes each click select
    // this button.
    button->setRadioGroupId (layout.integer ("GroupID"));
    button->setClickingTogglesState (true);
    button->setToggleState (layout.defaultValue > 0.0, juce::dontSendNotification);

    const auto edge = layout.text ("Edge");
    int connected = 0;
    // Edge starting with Left leaves the left edge unjoined, and Right the right edge; Edge Left
    // gives ConnectedOnRight only, while no Edge joins both sides.
    if (! edge.startsWithIgnoreCase ("Left"))
        connected |= juce::Button::ConnectedOnLeft;
    if (! edge.startsWithIgnoreCase ("Right"))
        connected |= juce::Button::ConnectedOnRight;
    button->setConnectedEdges (connected);

    // Each state's text colour is chosen to contrast with its button colour; without OffColor or
    // OnColor, the look-and-feel colours stay.
    if (layout.hasColour ("OffColor"))
    {
        const auto off = layout.colour ("OffColor");
        button->setColour (juce::TextButton::buttonColourId, off);
        button->setColour (juce::TextButton::textColourOffId, contrastingText (off));
    }
    if (layout.hasColour ("OnColor"))
    {
        const auto on = layout.colour ("OnColor");
        button->setColour (juce::TextButton::buttonOnColourId, on);
        button->setColour (juce::TextButton::textColourOnId, contrastingText (on));
    }

    button->addListener (this);
    place (*button, layout);
}

void PluginUI::buildTextButton (const WidgetLayout& layout)
{
    auto* button = textButtons.add (new juce::TextButton (layout.label));
    // Color is applied as given; the button reports 0 at each click because it does not toggle.
    button->setColour (juce::TextButton::buttonColourId, layout.colour ("Color"));
    button->addListener (this);
    place (*button, layout);
    addShadow (*button, layout);
}

void PluginUI::buildLabel (const WidgetLayout& layout)
{
    // An unnamed label gets an ID from the current label count, which already includes captions:
    // with 3 labels so far, it becomes _unnamed_label_3.
    const auto id = layout.id.isNotEmpty() ? layout.id : "_unnamed_label_" + juce::String (labels.size());
    // The text is the whole content of the type element, trimmed, with tabs removed.
    const auto text = layout.typeElement.getAllSubText().trim().removeCharacters ("\t");
    const bool clickable = layout.flag ("Mouse", false);

    juce::Label* label = nullptr;
    if (clickable)
    {
        auto* clickableLabel = new ClickableLabel (id, text);
        clickableLabel->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        // A click reports 0 under the label's ID when the mouse button is released.
        clickableLabel->onMouseUp = [this, id] (const juce::MouseEvent&) { notify (id, 0.0); };
        label = clickableLabel;
    }
    else
    {
        label = new juce::Label (id, text);
        // A plain label lets clicks through to whatever is beneath.
        label->setInterceptsMouseClicks (false, false);
    }
    labels.add (label);

    const auto style = layout.text ("Style");
    // Style words are matched in any letter case and combine, so Bold Italic gives both.
    const int styleFlags = (style.containsIgnoreCase ("Bold") ? juce::Font::bold : 0)
                         | (style.containsIgnoreCase ("Italic") ? juce::Font::italic : 0);
    // Three quarters of the height less 4, with a minimum of 8 before scaling: height 24 gives 15
    // and height 10 gives 6.
    const auto fontHeight = (float) juce::jmax (layout.bounds.getHeight() - 4, 8) * 0.75f;
    const auto typeface = QelResources::loadTypeface (resources, layout.text ("FontFace"));
    auto font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    label->setFont (font.withHeight (fontHeight).withStyle (styleFlags));
    label->setColour (juce::Label::textColourId, layout.colour ("Color"));
    // A Justify containing Centered centres the text; anything else aligns it left.
    label->setJustificationType (layout.text ("Justify").containsIgnoreCase ("Centered") ? juce::Justification::centred
                                                                                       : juce::Justification::centredLeft);
    place (*label, layout);
    // Set again after place, which used the layout's ID and label and would leave an unnamed label
    // with an empty ID.
    label->setComponentID (id);
    label->setName (id);
}

void PluginUI::buildPadXY (const WidgetLayout& layout)
{
    const auto knob = image (layout.text ("KnobImage"));
    if (! knob.isValid())
        return;

    // The knob picture is required; the margins are read in pixels from the type element.
    auto* pad = pads.add (new QelPadXY (image (layout.text ("BackgroundImage")), knob,
                                        readPixels (layout.typeElement, "MarginX"), readPixels (layout.typeElement, "MarginY")));
    place (*pad, layout);
    // The pad starts centred.
    pad->setValues (0.5f, 0.5f);
    // Each move sends two separate values, x then y, under the IDs that ParameterID_X and
    // ParameterID_Y name, not under the pad's own ID.
    pad->onMove = [this, idX = layout.text ("ParameterID_X"), idY = layout.text ("ParameterID_Y")] (float x, float y)
    {
        notify (idX, x);
        notify (idY, y);
    };
}

void PluginUI::buildNeedleVuMeter (const WidgetLayout& layout)
{
    const auto needle = image (layout.text ("NeedleImage"));
    if (! needle.isValid())
        return;

    // The background picture may be missing, and the meter then draws only the needle; place
    // replaces the meter's own frame size with the layout bounds.
    auto* meter = needleMeters.add (new NeedleVuMeter (image (layout.text ("BackgroundImage")), needle, layout.integer ("Frames")));
    place (*meter, layout);
}

void PluginUI::buildKeyboard (const WidgetLayout& layout)
{
    auto* keyboard = keyboards.add (new MidiKeyboardWithOverlays (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard));
    keyboardState.addListener (this); // once, however many keyboards share the state

    MidiKeyboardWithOverlays::Settings settings;
    settings.startNote = layout.integer ("StartNote");
    settings.endNote = layout.integer ("EndNote");
    settings.scroll = layout.flag ("Scroll", false);
    // An absent colour would make the white keys transparent: they stay white then.
    if (layout.hasColour ("WhiteColor"))
        settings.whiteColour = layout.colour ("WhiteColor");
    settings.channel = layout.integer ("Channel");
    settings.width = (float) layout.bounds.getWidth();
    settings.visibleNotes = layout.integer ("VisibleNotes", 15);

    place (*keyboard, layout);
    keyboard->setName ({});
    keyboard->applySettings (settings);
}

void PluginUI::buildHtmlView (const WidgetLayout& layout)
{
    // Without a factory, or when the factory returns null, no view is made for the ID.
    if (createHtmlView == nullptr)
        return;

    if (auto view = createHtmlView (layout.typeElement))
    {
        // Ownership moves from the unique pointer into htmlViews.
        auto* added = htmlViews.add (view.release());
        place (*added, layout);
    }
}

void PluginUI::buildTableList (const WidgetLayout& layout)
{
    auto* list = tableLists.add (new QelTableList());
    place (*list, layout);
    // The first table list creates the single tooltip window, with a 700-millisecond delay and the
    // shared look-and-feel; later lists reuse it.
    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        tooltipWindow->setLookAndFeel (&lookAndFeel);
    }
    list->setHeaderHeight (readSize (layout.typeElement, "HeaderHeight"));
    list->setRowHeight (readSize (layout.typeElement, "RowHeight"));

    const auto selection = layout.text ("AllowSelection");
    // Single and Multi match in any letter case; anything else allows no selection.
    list->setSelectionMode (selection.equalsIgnoreCase ("Single")  ? QelTableList::Selection::single
                            : selection.equalsIgnoreCase ("Multi") ? QelTableList::Selection::multi
                                                                   : QelTableList::Selection::none);
    list->setMobileStyle (layout.flag ("MobileStyle", false));
    list->setTableBackground (layout.colour ("BackgroundColor", "0xFF000000"));
    list->setReadOnly (layout.flag ("ReadOnly", false));
    list->getTable().updateContent();
    list->getTable().deselectAllRows();

    // Columns are added after the table is configured, each with its title, width, sortable flag
    // and tooltip.
    for (const auto* column : layout.typeElement.getChildIterator())
        if (column->getTagName() == "Column")
            list->addColumn (column->getStringAttribute ("Title"), readSize (*column, "Width"),
                             readBoolean (*column, "Sortable", false), column->getStringAttribute ("ToolTip"));
}

void PluginUI::buildImgSlideSelector (const WidgetLayout& layout)
{
    const auto strip = image (layout.text ("SlideImage"));
    // Nothing is built without the strip picture.
    if (! strip.isValid())
        return;

    auto* selector = slideSelectors.add (new QelImageSlideSelector (strip, layout.integer ("Frames"), layout.flag ("ShowArrows", false),
                                                                    layout.colour ("ArrowColor", "0xFFFFFFFF")));
    if (! layout.flag ("Mouse", true))
        selector->setInterceptsMouseClicks (false, false);

    // Frame indices map onto 0..1: with 5 frames, index 3 gives 0.75.
    const auto lastIndex = (double) (selector->getFrameCount() - 1);
    selector->onChange = [this, id = layout.id, lastIndex] (int index) { notify (id, index / lastIndex); };
    place (*selector, layout);
}

void PluginUI::buildTextField (const WidgetLayout& layout)
{
    auto* field = textFields.add (new TextFieldWithLabel (layout.id, layout.label, {}, readSize (layout.typeElement, "LabelWidth"),
                                                          layout.bounds.getWidth(), layout.bounds.getHeight()));
    // The inner parts are named from the ID with the lbl_ and txe_ prefixes.
    field->getLabel().setName ("lbl_" + layout.id);
    field->getEditor().setName ("txe_" + layout.id);
    place (*field, layout, false); // its own size: caption and editor side by side
    // Only the position comes from the layout; the field keeps the size it gave itself.
    field->setTopLeftPosition (layout.bounds.getPosition());
}

void PluginUI::buildTextEditor (const WidgetLayout& layout)
{
    auto* editor = textEditors.add (new juce::TextEditor (layout.id));
    const bool readOnly = layout.flag ("ReadOnly", false);
    editor->setColour (juce::TextEditor::backgroundColourId, layout.colour ("Color"));
    editor->setMultiLine (true, true);
    // Return starts a new line only in an editable editor.
    editor->setReturnKeyStartsNewLine (! readOnly);
    editor->setReadOnly (readOnly);
    place (*editor, layout);
    // The name becomes the ID, replacing the caption text set by place.
    editor->setName (layout.id);
}

void PluginUI::buildVuMeter (const WidgetLayout& layout)
{
    auto* meter = vuMeters.add (new QelVuMeter2());
    meter->setMeterColour (layout.colour ("Color"));
    meter->setSpecs (layout.integer ("Green"), layout.integer ("Yellow"), layout.integer ("Red"));
    meter->setLinearScale (layout.flag ("LinearScale", false));
    meter->setReversed (layout.flag ("Reversed", false));
    meter->setHoldPeak (layout.flag ("HoldPeak", false));
    // HoldTime is clamped to 1..10 and multiplied by 25: 4 gives 100, while 0 or an absent value
    // gives 25 and 20 gives 250.
    meter->setHoldTime (25 * juce::jlimit (1, 10, layout.integer ("HoldTime", 1)));
    // dbMin and dbMax are read as whole numbers.
    meter->setDecibelRange ((float) layout.integer ("dbMin"), (float) layout.integer ("dbMax"));
    place (*meter, layout);
}

void PluginUI::buildImgAnimation (const WidgetLayout& layout)
{
    const auto strip = image (layout.text ("AnimationImage"));
    // Nothing is built without the strip picture.
    if (! strip.isValid())
        return;

    auto* animation = animations.add (new ImgAnimation (strip, layout.integer ("Frames")));
    place (*animation, layout);
}

void PluginUI::buildSlideMenu (const WidgetLayout& layout)
{
    auto* menu = slideMenus.add (new QelSlideMenu());
    // The menu is not positioned with place: it gets its ID and name here and its bounds further
    // down.
    menu->setComponentID (layout.id);
    menu->setName (layout.label);
    menu->setMenuColour (layout.colour ("Color"));

    // The item height is also the height of the title band; spacing is a share of it (0 to 50 %).
    const auto itemHeight = juce::jlimit (1, 4096, layout.integer ("ItemHeight", 30));
    menu->setItemHeight (itemHeight);
    menu->setItemSpacing (juce::jlimit (0, 50, layout.integer ("ItemSpacing")) * itemHeight / 100);
    menu->setAnimationTime (layout.integer ("AnimationTime", 250));
    // The panel size comes from the layout bounds, while the component itself covers the whole
    // shell.
    menu->setPanelSize (layout.bounds.getWidth(), layout.bounds.getHeight());

    for (const auto* item : layout.typeElement.getChildIterator())
        if (item->getTagName() == "Item")
            menu->addItem (item->getStringAttribute ("Text"), readInteger (*item, "ID"), item->getStringAttribute ("Shortcut"));

    menu->setBounds (getLocalBounds()); // covers the whole interface; hidden until opened
    // addChildComponent keeps the menu hidden; its bounds are the shell's size at build time,
    // which ParseXmlUI set before building the panels.
    layout.page.addChildComponent (menu);
}

void PluginUI::buildRockerSwitch (const WidgetLayout& layout)
{
    auto* rocker = new QelRockerSwitch (layout.text ("OnLabel", "ON"), layout.text ("OffLabel", "OFF"));
    // The rocker is kept among the toggle buttons, so Update sets its toggle state and the
    // listener reports 1 or 0.
    toggleButtons.add (rocker);
    rocker->setToggleState (layout.defaultValue > 0.0, juce::dontSendNotification);
    rocker->addListener (this);
    place (*rocker, layout);
    // A caption is added only when Label is given, and it goes above unless LabelPosition names
    // another place.
    if (layout.label.isNotEmpty())
        addCaption (*rocker, layout, ! isTop (layout.text ("LabelPosition", "Top")));
    addShadow (*rocker, layout);
}
