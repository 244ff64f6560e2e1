// PluginUI: building pages and widgets from the layout.
#include "ui/PluginUI.h"

#include "ui/LayoutValues.h"

#include <map>

using namespace QelLayout;

namespace
{
    // Real layouts nest a few levels; far deeper text would exhaust the stack of the XML reader.
    constexpr int maxLayoutDepth = 64;
    constexpr int settingsComponentHeight = 690;

    bool isTop (const juce::String& positionWord) { return positionWord == "Top"; }

    /** Black text on light colours, white on dark ones. */
    juce::Colour contrastingText (juce::Colour background)
    {
        return background.getPerceivedBrightness() >= 0.5f ? juce::Colours::black : juce::Colours::white;
    }
}

/** What every builder reads from one Parameter element. */
struct PluginUI::WidgetSpec
{
    WidgetSpec (const juce::XmlElement& type, juce::Component& pageOfWidget) : typeElement (type), page (pageOfWidget) {}

    const juce::XmlElement& typeElement;    // an empty element when the layout has none
    juce::Component& page;
    juce::String id, label;
    juce::Colour labelColour;
    float labelSize = 15.0f;
    juce::Rectangle<int> bounds;
    double minimum = 0.0, maximum = 0.0, step = 0.0, defaultValue = 0.0;
    juce::String shadow;

    juce::String text (const char* name, const juce::String& fallback = {}) const { return typeElement.getStringAttribute (name, fallback); }
    bool flag (const char* name, bool fallback) const { return readBoolean (typeElement, name, fallback); }
    int integer (const char* name, int fallback = 0) const { return readInteger (typeElement, name, fallback); }
    juce::Colour colour (const char* name, const juce::String& fallback = {}) const { return readColour (typeElement, name, fallback); }
    bool hasColour (const char* name) const { return hasText (typeElement, name); }
};

// ------------------------------------------------------------------ document and pages
void PluginUI::ParseXmlUI (const juce::String& layoutText)
{
    if (nestingDeeperThan (layoutText, maxLayoutDepth))
        return;

    const auto root = juce::parseXML (layoutText);
    if (root == nullptr || ! root->getTagName().equalsIgnoreCase ("Product"))
        return;

    productCode = root->getStringAttribute ("Code");
    productName = root->getStringAttribute ("Name");

    const auto width = readSize (*root, "Width");
    const auto height = readSize (*root, "Height");
    setSize (width, height);

    const auto* mainWindow = findChildIgnoringCase (*root, "MainWindow");
    if (mainWindow == nullptr)
        return;

    for (const auto* panel : mainWindow->getChildIterator())
        if (panel->getTagName() == "Panel")
            buildPanel (*panel, width - 20, height - 20);

    if (pages.size() == 1)
        tabs->setTabBarDepth (0);
}

void PluginUI::buildPanel (const juce::XmlElement& panel, int settingsWidth, int settingsHeight)
{
    const bool isAudioMidiSettings = panel.getStringAttribute ("SpecialFunction") == "AudioMidiSettings";
    if (isAudioMidiSettings && ! platform.contains ("Standalone"))
        return;

    const auto name = panel.getStringAttribute ("Name");
    auto* page = pages.add (new juce::Component (panel.getStringAttribute ("ID")));
    page->setDescription ("Panel: " + name);
    tabs->addTab (name, readColour (panel, "Color"), page, true);

    if (const auto picture = image (panel.getStringAttribute ("Background")); picture.isValid())
    {
        auto* background = backgrounds.add (new juce::ImageComponent());
        background->setImage (picture);
        background->setBounds (0, 0, picture.getWidth(), picture.getHeight());
        page->addAndMakeVisible (background);
    }

    if (isAudioMidiSettings)
    {
        if (settingsComponent != nullptr)
            return;
        buildAudioMidiSettings (panel, *page, settingsWidth, settingsHeight);
    }

    for (const auto* parameter : panel.getChildIterator())
        if (parameter->getTagName() == "Parameter")
            buildWidget (*parameter, *page);
}

void PluginUI::buildAudioMidiSettings (const juce::XmlElement& panel, juce::Component& page, int width, int height)
{
    if (createAudioMidiSettings != nullptr)
    {
        AudioMidiSettingsRequest request;
        request.width = width;
        request.pageColour = readColour (panel, "Color");
        request.hasContentColour = hasText (panel, "ContentColor");
        request.contentColour = readColour (panel, "ContentColor");
        settingsComponent = createAudioMidiSettings (request);
    }

    if (settingsComponent != nullptr)
    {
        settingsComponent->setBounds (0, 0, width, settingsComponentHeight);
        settingsViewport.setBounds (10, 10, width, height);
        settingsViewport.setViewedComponent (settingsComponent.get(), false);
        settingsViewport.setScrollBarsShown (false, false, true, false);
        settingsViewport.setScrollOnDragMode (juce::Viewport::ScrollOnDragMode::all);
        page.addAndMakeVisible (settingsViewport);
    }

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
    if (const auto* restriction = findChildIgnoringCase (parameter, "Restriction"))
        if (! restrictionAllows (*restriction, platform))
            return;

    using Builder = void (PluginUI::*) (const WidgetSpec&);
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
    if (builder == builders.end())
        return;

    // A missing type element reads as an empty one: every attribute takes its default.
    static const juce::XmlElement noTypeElement ("None");
    const juce::XmlElement* typeElement = nullptr;
    if (type != "Group" && type != "ToggleButton")
        typeElement = findChildIgnoringCase (parameter, type);

    WidgetSpec spec { typeElement != nullptr ? *typeElement : noTypeElement, page };
    spec.id = parameter.getStringAttribute ("ID");
    spec.label = parameter.getStringAttribute ("Label");
    spec.labelColour = readColour (parameter, "LabelColor", "0xFFFFFFFF");
    spec.labelSize = (float) readReal (parameter, "LabelSize", 15.0);
    spec.bounds = { readPixels (parameter, "PosX"), readPixels (parameter, "PosY"),
                    readSize (parameter, "Width"), readSize (parameter, "Height") };

    if (type != "Group")
    {
        spec.minimum = readReal (parameter, "Min");
        spec.maximum = readReal (parameter, "Max");
        spec.step = readReal (parameter, "Step");
        spec.defaultValue = readReal (parameter, "Default");
        spec.shadow = parameter.getStringAttribute ("Shadow");
    }

    (this->*(builder->second)) (spec);
}

// ------------------------------------------------------------------ shared steps
juce::Image PluginUI::image (const juce::String& fileName) const
{
    return QelResources::loadImage (resources, fileName);
}

void PluginUI::place (juce::Component& widget, const WidgetSpec& spec, bool setBounds)
{
    widget.setComponentID (spec.id);
    widget.setName (spec.label);
    if (setBounds)
        widget.setBounds (spec.bounds);
    spec.page.addAndMakeVisible (widget);
}

void PluginUI::setUpSlider (juce::Slider& slider, const WidgetSpec& spec)
{
    // An empty or inverted range (a layout error) becomes one unit wide, so positions stay finite.
    const auto maximum = spec.maximum > spec.minimum ? spec.maximum : spec.minimum + 1.0;
    slider.setDoubleClickReturnValue (true, spec.defaultValue);
    slider.setRange (spec.minimum, maximum, juce::jmax (0.0, spec.step));
    slider.setValue (spec.defaultValue, juce::dontSendNotification);
    slider.setMouseDragSensitivity (juce::jmax (128, spec.bounds.getWidth(), spec.bounds.getHeight()));
    slider.addListener (this);
}

void PluginUI::addCaption (juce::Component& widget, const WidgetSpec& spec, bool onLeft, bool centred)
{
    auto* caption = labels.add (new juce::Label ({}, spec.label));
    caption->setColour (juce::Label::textColourId, spec.labelColour);
    caption->setFont (juce::Font (spec.labelSize));
    if (centred)
        caption->setJustificationType (juce::Justification::centred);
    spec.page.addAndMakeVisible (caption);
    caption->attachToComponent (&widget, onLeft);
}

void PluginUI::addShadow (juce::Component& widget, const WidgetSpec& spec)
{
    if (spec.shadow.isEmpty())
        return;

    shadows.add (new juce::DropShadower (parseShadow (spec.shadow)))->setOwner (&widget);
}

// ------------------------------------------------------------------ the types
void PluginUI::buildGroup (const WidgetSpec& spec)
{
    auto* group = groups.add (new juce::GroupComponent (spec.id, spec.label));
    const auto c = spec.labelColour;
    const auto darker = [] (juce::uint8 channel) { return (juce::uint8) ((float) channel * 0.5555556f); };
    group->setColour (juce::GroupComponent::textColourId, c);
    group->setColour (juce::GroupComponent::outlineColourId,
                      juce::Colour (darker (c.getRed()), darker (c.getGreen()), darker (c.getBlue()), c.getAlpha()));
    group->setBounds (spec.bounds);
    spec.page.addAndMakeVisible (group);
}

void PluginUI::buildImgKnob (const WidgetSpec& spec)
{
    const auto strip = image (spec.text ("KnobImage"));
    if (! strip.isValid())
        return;

    auto* knob = imgKnobs.add (new ImgRotaryKnob (strip, spec.integer ("Frames")));
    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    knob->setSliderSnapsToMousePosition (false);
    knob->setEnabled (! spec.flag ("Disabled", false));
    place (*knob, spec);
    setUpSlider (*knob, spec);
}

void PluginUI::buildImgButton (const WidgetSpec& spec)
{
    const auto strip = image (spec.text ("ButtonImage"));
    if (! strip.isValid())
        return;

    const bool latch = spec.text ("ButtonType") == "Latch";
    auto* button = imgButtons.add (new ImgToggleButton (strip, spec.integer ("Frames"), latch, spec.text ("Action") == "Reversed"));
    place (*button, spec);

    if (latch)
        button->addListener (this);
    else
        button->onClick = [this, id = spec.id] { notify (id, 0.0); };
}

void PluginUI::buildSingleImgButton (const WidgetSpec& spec)
{
    const auto picture = image (spec.text ("ButtonImage"));
    if (! picture.isValid())
        return;

    const auto opacity = (float) juce::jlimit (0.0, 1.0, readReal (spec.typeElement, "Opacity", 1.0));
    auto* button = singleImgButtons.add (new SingleFrameImgButton (picture, opacity));
    button->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    if (! spec.flag ("Mouse", true))
        button->setInterceptsMouseClicks (false, false);
    button->onClick = [this, id = spec.id] { notify (id, 0.0); };
    place (*button, spec);
}

void PluginUI::buildImgSlider (const WidgetSpec& spec)
{
    const auto thumb = image (spec.text ("SliderImage"));
    if (! thumb.isValid())
        return;

    auto* slider = imgSliders.add (new ImgVerticalSlider (thumb, image (spec.text ("SliderBackground"))));
    slider->setSliderSnapsToMousePosition (false);
    place (*slider, spec);
    setUpSlider (*slider, spec);
    slider->setMouseDragSensitivity (juce::jlimit (1, 128, juce::jmax (spec.bounds.getWidth(), spec.bounds.getHeight())));
}

void PluginUI::buildSlider (const WidgetSpec& spec)
{
    const auto orientation = spec.text ("Orientation");
    const bool vertical = orientation == "Vertical";
    auto* slider = sliders.add (new juce::Slider());
    slider->setSliderStyle (orientation == "IncDec" ? juce::Slider::IncDecButtons
                            : vertical              ? juce::Slider::LinearVertical
                                                    : juce::Slider::LinearHorizontal);
    if (spec.step == 0.0)
        slider->setNumDecimalPlacesToDisplay (2);
    slider->setColour (juce::Slider::thumbColourId, juce::Colours::white);
    slider->setColour (juce::Slider::trackColourId, juce::Colours::darkgrey);
    slider->setColour (juce::Slider::backgroundColourId, juce::Colours::darkgrey);
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider->setLookAndFeel (&lookAndFeel);

    bool captionOnLeft = false;
    if (vertical)
    {
        place (*slider, spec);
        slider->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);
    }
    else
    {
        const auto labelWidth = readSize (spec.typeElement, "LabelWidth");
        place (*slider, spec, false);
        slider->setBounds (spec.bounds.getX() + labelWidth, spec.bounds.getY(),
                           juce::jmax (0, spec.bounds.getWidth() - labelWidth), spec.bounds.getHeight());
        slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, spec.bounds.getHeight());
        captionOnLeft = ! isTop (spec.text ("ShowLabel"));
    }

    setUpSlider (*slider, spec);
    addCaption (*slider, spec, captionOnLeft);
}

void PluginUI::buildCustomKnob (const WidgetSpec& spec)
{
    auto* knob = new QelCustomKnob();
    sliders.add (knob);

    auto& look = knob->getKnobLookAndFeel();
    const std::pair<const char*, int> colours[] { { "BackgroundColor", juce::Slider::backgroundColourId },
                                                  { "OutlineColor", juce::Slider::textBoxOutlineColourId },
                                                  { "NotchColor", juce::Slider::thumbColourId } };
    for (const auto& [attribute, colourId] : colours)
        if (spec.hasColour (attribute))
            look.setColour (colourId, spec.colour (attribute));
    look.innerLabel = spec.text ("InnerLabel");

    knob->setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
    if (spec.flag ("ShowTextBox", false))
        knob->setTextBoxStyle (juce::Slider::TextBoxBelow, false, spec.bounds.getWidth(), 20);
    else
        knob->setTextBoxStyle (juce::Slider::NoTextBox, false, 0, 0);

    place (*knob, spec);
    knob->setName (spec.id);
    setUpSlider (*knob, spec);
    addCaption (*knob, spec, ! isTop (spec.text ("LabelPosition", "Top")), true);
}

void PluginUI::buildCustomSlider (const WidgetSpec& spec)
{
    auto* slider = new QelCustomSlider (spec.colour ("Color"), spec.flag ("MobileStyle", false),
                                        spec.bounds.getWidth(), spec.bounds.getHeight() - 4);
    sliders.add (slider);
    slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colours::transparentBlack);
    slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::transparentBlack);
    place (*slider, spec);
    setUpSlider (*slider, spec);
    addCaption (*slider, spec, ! isTop (spec.text ("LabelPosition", "Top")));
    addShadow (*slider, spec);
}

void PluginUI::buildComboBox (const WidgetSpec& spec)
{
    auto* box = comboBoxes.add (new juce::ComboBox());
    box->setEditableText (spec.text ("Editable").containsIgnoreCase ("true"));
    box->setLookAndFeel (&lookAndFeel);
    for (const auto* item : spec.typeElement.getChildIterator())
        if (item->getTagName() == "Item")
            box->addItem (item->getStringAttribute ("Text"), readInteger (*item, "ID"));
    box->setSelectedId (truncateToInt (spec.defaultValue), juce::dontSendNotification);
    box->addListener (this);
    place (*box, spec);
    addCaption (*box, spec, ! isTop (spec.text ("LabelPosition", "Top")));
}

void PluginUI::buildCustomComboBox (const WidgetSpec& spec)
{
    auto* box = customComboBoxes.add (new QelCustomComboBox (spec.integer ("AnimationTime"), spec.flag ("DrawArrow", true),
                                                             spec.flag ("MenuMode", false)));
    const std::pair<const char*, int> colours[] { { "BackgroundColor", juce::ComboBox::backgroundColourId },
                                                  { "LabelBackgroundColor", juce::Label::backgroundColourId },
                                                  { "TextColor", juce::ComboBox::textColourId },
                                                  { "OutlineColor", juce::ComboBox::outlineColourId } };
    for (const auto& [attribute, colourId] : colours)
        if (spec.hasColour (attribute))
            box->setColour (colourId, spec.colour (attribute));

    box->setItemWidth (readSize (spec.typeElement, "ItemWidth"));
    box->setItemHeight (readSize (spec.typeElement, "ItemHeight"));
    box->setForceOpenBelow (spec.flag ("ForceOpenBelow", false));
    const auto typeface = QelResources::loadTypeface (resources, spec.text ("FontFace"));
    box->setFont (typeface != nullptr ? juce::Font (typeface) : juce::Font());

    for (const auto* item : spec.typeElement.getChildIterator())
        if (item->getTagName() == "Item")
            box->addItem (item->getStringAttribute ("Text"), readInteger (*item, "ID"), true, juce::Colours::transparentBlack);
    box->setSelectedId (truncateToInt (spec.defaultValue));
    box->onChange = [this, box] { notify (box->getComponentID(), box->getSelectedId()); };

    place (*box, spec);
    if (spec.label.isNotEmpty())
        addCaption (*box, spec, ! isTop (spec.text ("LabelPosition")));
    addShadow (*box, spec);
}

void PluginUI::buildToggleButton (const WidgetSpec& spec)
{
    auto* button = toggleButtons.add (new juce::ToggleButton (spec.label));
    button->setToggleState (spec.defaultValue > 0.0, juce::dontSendNotification);
    button->addListener (this);
    place (*button, spec);
}

void PluginUI::buildRadioButton (const WidgetSpec& spec)
{
    auto* button = textButtons.add (new juce::TextButton (spec.label));
    button->setRadioGroupId (spec.integer ("GroupID"));
    button->setClickingTogglesState (true);
    button->setToggleState (spec.defaultValue > 0.0, juce::dontSendNotification);

    const auto edge = spec.text ("Edge");
    int connected = 0;
    if (! edge.startsWithIgnoreCase ("Left"))
        connected |= juce::Button::ConnectedOnLeft;
    if (! edge.startsWithIgnoreCase ("Right"))
        connected |= juce::Button::ConnectedOnRight;
    button->setConnectedEdges (connected);

    if (spec.hasColour ("OffColor"))
    {
        const auto off = spec.colour ("OffColor");
        button->setColour (juce::TextButton::buttonColourId, off);
        button->setColour (juce::TextButton::textColourOffId, contrastingText (off));
    }
    if (spec.hasColour ("OnColor"))
    {
        const auto on = spec.colour ("OnColor");
        button->setColour (juce::TextButton::buttonOnColourId, on);
        button->setColour (juce::TextButton::textColourOnId, contrastingText (on));
    }

    button->addListener (this);
    place (*button, spec);
}

void PluginUI::buildTextButton (const WidgetSpec& spec)
{
    auto* button = textButtons.add (new juce::TextButton (spec.label));
    button->setColour (juce::TextButton::buttonColourId, spec.colour ("Color"));
    button->addListener (this);
    place (*button, spec);
    addShadow (*button, spec);
}

void PluginUI::buildLabel (const WidgetSpec& spec)
{
    const auto id = spec.id.isNotEmpty() ? spec.id : "_unnamed_label_" + juce::String (labels.size());
    const auto text = spec.typeElement.getAllSubText().trim().removeCharacters ("\t");
    const bool clickable = spec.flag ("Mouse", false);

    juce::Label* label = nullptr;
    if (clickable)
    {
        auto* clickableLabel = new ClickableLabel (id, text);
        clickableLabel->setMouseCursor (juce::MouseCursor::PointingHandCursor);
        clickableLabel->onMouseUp = [this, id] (const juce::MouseEvent&) { notify (id, 0.0); };
        label = clickableLabel;
    }
    else
    {
        label = new juce::Label (id, text);
        label->setInterceptsMouseClicks (false, false);
    }
    labels.add (label);

    const auto style = spec.text ("Style");
    const int styleFlags = (style.containsIgnoreCase ("Bold") ? juce::Font::bold : 0)
                         | (style.containsIgnoreCase ("Italic") ? juce::Font::italic : 0);
    const auto fontHeight = (float) juce::jmax (spec.bounds.getHeight() - 4, 8) * 0.75f;
    const auto typeface = QelResources::loadTypeface (resources, spec.text ("FontFace"));
    auto font = typeface != nullptr ? juce::Font (typeface) : juce::Font();
    label->setFont (font.withHeight (fontHeight).withStyle (styleFlags));
    label->setColour (juce::Label::textColourId, spec.colour ("Color"));
    label->setJustificationType (spec.text ("Justify").containsIgnoreCase ("Centered") ? juce::Justification::centred
                                                                                       : juce::Justification::centredLeft);
    place (*label, spec);
    label->setComponentID (id);
    label->setName (id);
}

void PluginUI::buildPadXY (const WidgetSpec& spec)
{
    const auto knob = image (spec.text ("KnobImage"));
    if (! knob.isValid())
        return;

    auto* pad = pads.add (new QelPadXY (image (spec.text ("BackgroundImage")), knob,
                                        readPixels (spec.typeElement, "MarginX"), readPixels (spec.typeElement, "MarginY")));
    place (*pad, spec);
    pad->setValues (0.5f, 0.5f);
    pad->onMove = [this, idX = spec.text ("ParameterID_X"), idY = spec.text ("ParameterID_Y")] (float x, float y)
    {
        notify (idX, x);
        notify (idY, y);
    };
}

void PluginUI::buildNeedleVuMeter (const WidgetSpec& spec)
{
    const auto needle = image (spec.text ("NeedleImage"));
    if (! needle.isValid())
        return;

    auto* meter = needleMeters.add (new NeedleVuMeter (image (spec.text ("BackgroundImage")), needle, spec.integer ("Frames")));
    place (*meter, spec);
}

void PluginUI::buildKeyboard (const WidgetSpec& spec)
{
    auto* keyboard = keyboards.add (new MidiKeyboardWithOverlays (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard));
    keyboardState.addListener (this); // once, however many keyboards share the state

    MidiKeyboardWithOverlays::Settings settings;
    settings.startNote = spec.integer ("StartNote");
    settings.endNote = spec.integer ("EndNote");
    settings.scroll = spec.flag ("Scroll", false);
    // An absent colour would make the white keys transparent: they stay white then.
    if (spec.hasColour ("WhiteColor"))
        settings.whiteColour = spec.colour ("WhiteColor");
    settings.channel = spec.integer ("Channel");
    settings.width = (float) spec.bounds.getWidth();
    settings.visibleNotes = spec.integer ("VisibleNotes", 15);

    place (*keyboard, spec);
    keyboard->setName ({});
    keyboard->applySettings (settings);
}

void PluginUI::buildHtmlView (const WidgetSpec& spec)
{
    if (createHtmlView == nullptr)
        return;

    if (auto view = createHtmlView (spec.typeElement))
    {
        auto* added = htmlViews.add (view.release());
        place (*added, spec);
    }
}

void PluginUI::buildTableList (const WidgetSpec& spec)
{
    auto* list = tableLists.add (new QelTableList());
    place (*list, spec);
    if (tooltipWindow == nullptr)
    {
        tooltipWindow = std::make_unique<juce::TooltipWindow> (nullptr, 700);
        tooltipWindow->setLookAndFeel (&lookAndFeel);
    }
    list->setHeaderHeight (readSize (spec.typeElement, "HeaderHeight"));
    list->setRowHeight (readSize (spec.typeElement, "RowHeight"));

    const auto selection = spec.text ("AllowSelection");
    list->setSelectionMode (selection.equalsIgnoreCase ("Single")  ? QelTableList::Selection::single
                            : selection.equalsIgnoreCase ("Multi") ? QelTableList::Selection::multi
                                                                   : QelTableList::Selection::none);
    list->setMobileStyle (spec.flag ("MobileStyle", false));
    list->setTableBackground (spec.colour ("BackgroundColor", "0xFF000000"));
    list->setReadOnly (spec.flag ("ReadOnly", false));
    list->getTable().updateContent();
    list->getTable().deselectAllRows();

    for (const auto* column : spec.typeElement.getChildIterator())
        if (column->getTagName() == "Column")
            list->addColumn (column->getStringAttribute ("Title"), readSize (*column, "Width"),
                             readBoolean (*column, "Sortable", false), column->getStringAttribute ("ToolTip"));
}

void PluginUI::buildImgSlideSelector (const WidgetSpec& spec)
{
    const auto strip = image (spec.text ("SlideImage"));
    if (! strip.isValid())
        return;

    auto* selector = slideSelectors.add (new QelImageSlideSelector (strip, spec.integer ("Frames"), spec.flag ("ShowArrows", false),
                                                                    spec.colour ("ArrowColor", "0xFFFFFFFF")));
    if (! spec.flag ("Mouse", true))
        selector->setInterceptsMouseClicks (false, false);

    const auto lastIndex = (double) (selector->getFrameCount() - 1);
    selector->onChange = [this, id = spec.id, lastIndex] (int index) { notify (id, index / lastIndex); };
    place (*selector, spec);
}

void PluginUI::buildTextField (const WidgetSpec& spec)
{
    auto* field = textFields.add (new TextFieldWithLabel (spec.id, spec.label, {}, readSize (spec.typeElement, "LabelWidth"),
                                                          spec.bounds.getWidth(), spec.bounds.getHeight()));
    field->getLabel().setName ("lbl_" + spec.id);
    field->getEditor().setName ("txe_" + spec.id);
    place (*field, spec, false); // its own size: caption and editor side by side
    field->setTopLeftPosition (spec.bounds.getPosition());
}

void PluginUI::buildTextEditor (const WidgetSpec& spec)
{
    auto* editor = textEditors.add (new juce::TextEditor (spec.id));
    const bool readOnly = spec.flag ("ReadOnly", false);
    editor->setColour (juce::TextEditor::backgroundColourId, spec.colour ("Color"));
    editor->setMultiLine (true, true);
    editor->setReturnKeyStartsNewLine (! readOnly);
    editor->setReadOnly (readOnly);
    place (*editor, spec);
    editor->setName (spec.id);
}

void PluginUI::buildVuMeter (const WidgetSpec& spec)
{
    auto* meter = vuMeters.add (new QelVuMeter2());
    meter->setMeterColour (spec.colour ("Color"));
    meter->setSpecs (spec.integer ("Green"), spec.integer ("Yellow"), spec.integer ("Red"));
    meter->setLinearScale (spec.flag ("LinearScale", false));
    meter->setReversed (spec.flag ("Reversed", false));
    meter->setHoldPeak (spec.flag ("HoldPeak", false));
    meter->setHoldTime (25 * juce::jlimit (1, 10, spec.integer ("HoldTime", 1)));
    meter->setDecibelRange ((float) spec.integer ("dbMin"), (float) spec.integer ("dbMax"));
    place (*meter, spec);
}

void PluginUI::buildImgAnimation (const WidgetSpec& spec)
{
    const auto strip = image (spec.text ("AnimationImage"));
    if (! strip.isValid())
        return;

    auto* animation = animations.add (new ImgAnimation (strip, spec.integer ("Frames")));
    place (*animation, spec);
}

void PluginUI::buildSlideMenu (const WidgetSpec& spec)
{
    auto* menu = slideMenus.add (new QelSlideMenu());
    menu->setComponentID (spec.id);
    menu->setName (spec.label);
    menu->setMenuColour (spec.colour ("Color"));

    // The item height is also the height of the title band; spacing is a share of it (0 to 50 %).
    const auto itemHeight = juce::jlimit (1, 4096, spec.integer ("ItemHeight", 30));
    menu->setItemHeight (itemHeight);
    menu->setItemSpacing (juce::jlimit (0, 50, spec.integer ("ItemSpacing")) * itemHeight / 100);
    menu->setAnimationTime (spec.integer ("AnimationTime", 250));
    menu->setPanelSize (spec.bounds.getWidth(), spec.bounds.getHeight());

    for (const auto* item : spec.typeElement.getChildIterator())
        if (item->getTagName() == "Item")
            menu->addItem (item->getStringAttribute ("Text"), readInteger (*item, "ID"), item->getStringAttribute ("Shortcut"));

    menu->setBounds (getLocalBounds()); // covers the whole interface; hidden until opened
    spec.page.addChildComponent (menu);
}

void PluginUI::buildRockerSwitch (const WidgetSpec& spec)
{
    auto* rocker = new QelRockerSwitch (spec.text ("OnLabel", "ON"), spec.text ("OffLabel", "OFF"));
    toggleButtons.add (rocker);
    rocker->setToggleState (spec.defaultValue > 0.0, juce::dontSendNotification);
    rocker->addListener (this);
    place (*rocker, spec);
    if (spec.label.isNotEmpty())
        addCaption (*rocker, spec, ! isTop (spec.text ("LabelPosition", "Top")));
    addShadow (*rocker, spec);
}
