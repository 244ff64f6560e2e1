// The layout the program carries (Klavex.xml) and the pictures it names, read from the embedded
// resources exactly as the editor finds them.

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <map>
#include <set>

#include "BinaryData.h"
#include "core/Parameters.h"

namespace
{
// Turns a file name into the name it is embedded under by replacing every dot with an underscore
// and dropping every hyphen, so "settings_bkg.png" becomes "settings_bkg_png".
juce::String resourceNameOf (const juce::String& fileName)
{
    return fileName.replace (".", "_").removeCharacters ("-");
}

// Gives an empty, invalid image when the resource is missing or has no bytes, so callers test
// isValid() instead of handing a null pointer to the decoder.
juce::Image embeddedImage (const juce::String& fileName)
{
    int size = 0;
    // The size is an output parameter, filled in only for a resource that exists.
    const auto* data = BinaryData::getNamedResource (resourceNameOf (fileName).toRawUTF8(), size);
    if (data == nullptr || size <= 0)
        return {};
    return juce::ImageFileFormat::loadFrom (data, (size_t) size);
}

// Null when the resource is missing; the parser also gives null for text that is not well-formed
// XML, and SetUp asserts on both cases.
std::unique_ptr<juce::XmlElement> shippedLayout()
{
    int size = 0;
    const auto* data = BinaryData::getNamedResource ("Klavex_xml", size);
    if (data == nullptr)
        return {};
    // The explicit size makes reading stop at the end of the resource.
    return juce::XmlDocument::parse (juce::String::fromUTF8 (data, size));
}

// Returns the first child tagged MainWindow, compared without regard to case, or null if there is
// none.
juce::XmlElement* mainWindowOf (juce::XmlElement& product)
{
    for (auto* child : product.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("MainWindow"))
            return child;
    return nullptr;
}

// The settings of a widget sit in a child named after its Type attribute: Type="CustomComboBox"
// finds the <CustomComboBox> child. Returns null when no child has that name.
juce::XmlElement* typeElementOf (const juce::XmlElement& parameter)
{
    const auto type = parameter.getStringAttribute ("Type");
    for (auto* child : parameter.getChildIterator())
        if (child->getTagName().equalsIgnoreCase (type))
            return child;
    return nullptr;
}

// A Parameter element together with the Name of the panel that holds it, such as "MAIN".
struct Widget
{
    juce::String page;
    // Points into the tree that the fixture's product owns, so it is valid only while that tree
    // lives.
    const juce::XmlElement* element;
};

// Every Parameter of every page, by ID (widgets without an ID are left out).
std::map<juce::String, Widget> widgetsById (juce::XmlElement& product)
{
    // Keyed by ID. If an ID repeats, emplace keeps the first widget and drops the later ones.
    // Duplicates are counted separately in EveryParameterHasOneWidgetWithItsRangeAndDefault.
    std::map<juce::String, Widget> widgets;
    // Without a MainWindow the map stays empty, and every later lookup fails.
    if (auto* window = mainWindowOf (product))
        for (auto* panel : window->getChildWithTagNameIterator ("Panel"))
            for (auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
                if (parameter->getStringAttribute ("ID").isNotEmpty())
                    widgets.emplace (parameter->getStringAttribute ("ID"), Widget { panel->getStringAttribute ("Name"), parameter });
    return widgets;
}

class ShippedLayout : public ::testing::Test
{
protected:
    // A fatal assertion here skips the test body, so no test dereferences a null product.
    void SetUp() override
    {
        product = shippedLayout();
        ASSERT_NE (product, nullptr) << "Klavex.xml is not embedded or does not parse";
        ASSERT_TRUE (product->getTagName().equalsIgnoreCase ("Product"));
        // Built after the root checks, because every Widget points into product.
        widgets = widgetsById (*product);
    }

    std::unique_ptr<juce::XmlElement> product;
    std::map<juce::String, Widget> widgets;
};

TEST_F (ShippedLayout, ProductAndPagesAreTheInstrumentsOwn)
{
    EXPECT_EQ (product->getStringAttribute ("Name"), "Klavex");
    EXPECT_EQ (product->getStringAttribute ("Code"), "QLKV");
    EXPECT_EQ (product->getIntAttribute ("Width"), 1024);
    EXPECT_EQ (product->getIntAttribute ("Height"), 512);

    struct Page { const char* id; const char* name; const char* background; const char* colour; const char* special; };
    // Listed in document order. The index of each row must match the position of its panel.
    const Page expected[] {
        { "panel_main", "MAIN", "background.png", "0xFF000000", "" },
        { "panel_settings", "SETTINGS", "settings_bkg.png", "0xFF202020", "" },
        { "panel_help", "HELP", "", "0xFF202020", "" },
        { "panel_device_settings", "DEVICE SETTINGS", "", "0xFF000000", "AudioMidiSettings" },
    };
    auto* window = mainWindowOf (*product);
    ASSERT_NE (window, nullptr);
    std::vector<juce::XmlElement*> panels;
    for (auto* panel : window->getChildWithTagNameIterator ("Panel"))
        panels.push_back (panel);
    // Asserted before indexing, because panels[i] and panels[3] below would otherwise read past
    // the end.
    ASSERT_EQ (panels.size(), std::size (expected));

    for (size_t i = 0; i < panels.size(); ++i)
    {
        SCOPED_TRACE (expected[i].id);
        EXPECT_EQ (panels[i]->getStringAttribute ("ID"), expected[i].id);
        EXPECT_EQ (panels[i]->getStringAttribute ("Name"), expected[i].name);
        EXPECT_EQ (panels[i]->getStringAttribute ("Background"), expected[i].background);
        // Colours are compared after parsing, so two spellings of the same hex value match.
        EXPECT_EQ (juce::Colour::fromString (panels[i]->getStringAttribute ("Color")),
                   juce::Colour::fromString (juce::String (expected[i].colour)));
        EXPECT_EQ (panels[i]->getStringAttribute ("SpecialFunction"), expected[i].special);
    }
    // Index 3 is the device settings page, and the loop above has already checked that it is
    // there.
    const auto& device = *panels[3];
    EXPECT_TRUE (device.getBoolAttribute ("WithCloseButton"));
    EXPECT_EQ (juce::Colour::fromString (device.getStringAttribute ("ContentColor")), juce::Colour (0xff323230));
    // The device page must hold no child elements at all, so it has no Parameters and no settings
    // children.
    EXPECT_EQ (device.getNumChildElements(), 0);
}

TEST_F (ShippedLayout, FixedWidgetsStandAtTheirBoundsWithTheirTypes)
{
    struct Expected { const char* id; const char* page; const char* type; int x, y, w, h; };
    const Expected table[] {
        { "btn_OpenMenu", "MAIN", "SingleImgButton", 356, 20, 32, 32 },
        { "cmb_SelectProgram", "MAIN", "CustomComboBox", 392, 20, 240, 32 },
        { "btn_Write", "MAIN", "SingleImgButton", 638, 20, 32, 32 },
        { "btn_Prev", "MAIN", "SingleImgButton", 672, 20, 32, 32 },
        { "btn_Next", "MAIN", "SingleImgButton", 710, 20, 32, 32 },
        { "btn_Compare", "MAIN", "SingleImgButton", 750, 20, 32, 32 },
        { "cmb_FileMenu", "MAIN", "CustomComboBox", 356, 22, 34, 34 },
        { "cmb_Zoom", "MAIN", "CustomComboBox", 356, 22, 34, 34 },
        { "btn_Help", "MAIN", "SingleImgButton", 920, 85, 40, 40 },
        { "btn_Settings", "MAIN", "SingleImgButton", 970, 85, 40, 40 },
        { "sld_Volume", "MAIN", "CustomKnob", 865, 78, 50, 50 },
        { "btn_Brilliant", "MAIN", "ImgButton", 52, 294, 72, 164 },
        { "btn_Treble", "MAIN", "ImgButton", 124, 294, 72, 164 },
        { "btn_Medium", "MAIN", "ImgButton", 196, 294, 72, 164 },
        { "btn_Soft", "MAIN", "ImgButton", 268, 294, 72, 164 },
        { "btn_CD", "MAIN", "ImgButton", 340, 294, 72, 164 },
        { "btn_AB", "MAIN", "ImgButton", 412, 294, 72, 164 },
        { "sld_Damper", "MAIN", "ImgSlider", 544, 264, 30, 222 },
        { "btn_PhaserSwitch", "MAIN", "RockerSwitch", 610, 290, -1, -1 },
        { "sld_PhaserRate", "MAIN", "CustomKnob", 620, 350, 60, 60 },
        { "sld_PhaserDepth", "MAIN", "CustomKnob", 620, 440, 60, 60 },
        { "sld_DelayLevel", "MAIN", "CustomSlider", 700, 290, 150, 30 },
        { "sld_DelayTime", "MAIN", "CustomSlider", 700, 350, 150, 30 },
        { "sld_DelayFeedback", "MAIN", "CustomSlider", 700, 410, 150, 30 },
        { "sld_DelaySpread", "MAIN", "CustomSlider", 700, 470, 150, 30 },
        { "sld_ReverbLevel", "MAIN", "CustomSlider", 860, 290, 150, 30 },
        { "sld_ReverbDecay", "MAIN", "CustomSlider", 860, 350, 150, 30 },
        { "sld_ReverbDamp", "MAIN", "CustomSlider", 860, 410, 150, 30 },
        { "sld_ReverbSize", "MAIN", "CustomSlider", 860, 470, 150, 30 },
        { "btn_WahSwitch", "MAIN", "RockerSwitch", -1, 180, -1, 30 },
        { "cmb_WahType", "MAIN", "CustomComboBox", -1, 180, -1, 30 },
        { "sld_WahRateSens", "MAIN", "CustomSlider", -1, 180, -1, 30 },
        { "btn_AmpSwitch", "MAIN", "RockerSwitch", -1, 180, -1, 30 },
        { "cmb_AmpType", "MAIN", "CustomComboBox", -1, 180, -1, 30 },
        { "sld_Overdrive", "MAIN", "CustomSlider", -1, 180, -1, 30 },
        { "btn_Cowbell", "MAIN", "Label", 0, 480, 32, 32 },
        { "btn_Settings_close", "SETTINGS", "SingleImgButton", 978, 5, 40, 40 },
        { "cmb_GlobalTuning", "SETTINGS", "CustomComboBox", 10, -1, 200, 30 },
        { "cmb_MidiChannel", "SETTINGS", "CustomComboBox", 10, -1, 200, 30 },
        { "cmb_WahControl", "SETTINGS", "CustomComboBox", 10, -1, 200, 30 },
        { "cmb_OctaveShift", "SETTINGS", "CustomComboBox", 10, -1, 200, 30 },
        { "btn_ReceiveMidiPC", "SETTINGS", "RockerSwitch", 230, -1, 200, 30 },
        { "btn_UseAftertouch", "SETTINGS", "RockerSwitch", 230, -1, 200, 30 },
        { "btn_UsePitchBend", "SETTINGS", "RockerSwitch", 230, -1, 200, 30 },
        { "sld_StringQuality", "SETTINGS", "CustomSlider", 450, 100, 300, 30 },
        { "sld_HammerTipsHardness", "SETTINGS", "CustomSlider", 450, 170, 300, 30 },
        { "sld_ReleaseLength", "SETTINGS", "CustomSlider", 450, 240, 300, 30 },
        { "sld_WoodNoise", "SETTINGS", "CustomSlider", 450, 310, 300, 30 },
        { "sld_BridgePickupPosition", "SETTINGS", "CustomSlider", 450, 380, 300, 30 },
        { "sld_NeckPickupPosition", "SETTINGS", "CustomSlider", 450, 450, 300, 30 },
        { "sld_PickupFeedback", "SETTINGS", "CustomKnob", 800, 100, 120, 120 },
        { "lbl_FeedbackWarning", "SETTINGS", "Label", -1, -1, -1, -1 },
        { "btn_OpenDeviceSettings", "SETTINGS", "TextButton", 10, 430, 140, 30 },
        { "lbl_VersionInfo", "HELP", "Label", 5, 10, 300, 22 },
        { "btn_Help_back", "HELP", "SingleImgButton", 820, 10, 24, 24 },
        { "btn_Help_search", "HELP", "SingleImgButton", 860, 10, 24, 24 },
        { "btn_Help_next", "HELP", "SingleImgButton", 900, 10, 24, 24 },
        { "btn_Help_close", "HELP", "SingleImgButton", 978, 5, 40, 40 },
        { "text_Help", "HELP", "HtmlView", 5, 60, 1014, 448 },
    };  // -1: left open

    // Each row is looked up by ID and checked for page, type and the bounds it fixes.
    for (const auto& row : table)
    {
        SCOPED_TRACE (row.id);
        const auto found = widgets.find (row.id);
        // A missing ID ends the whole test here, so the rows after it go unchecked. SCOPED_TRACE
        // names the row that failed.
        ASSERT_NE (found, widgets.end());
        const auto& element = *found->second.element;
        EXPECT_EQ (found->second.page, row.page);
        EXPECT_EQ (element.getStringAttribute ("Type"), row.type);
        // The table's -1 entries leave the matching attribute unchecked. For btn_PhaserSwitch only
        // PosX=610 and PosY=290 are compared.
        const std::pair<const char*, int> bounds[] { { "PosX", row.x }, { "PosY", row.y }, { "Width", row.w }, { "Height", row.h } };
        for (const auto& [attribute, value] : bounds)
        {
            if (value >= 0)
                EXPECT_EQ (element.getIntAttribute (attribute), value) << attribute;
        }
    }
}

TEST_F (ShippedLayout, ListsCarryTheirItemsAndDefaults)
{
    // Lists the Items of a widget's settings as "ID:Text" joined by "|". The result is an empty
    // string when there are no settings or no items. at() throws for an unknown ID.
    auto itemsOf = [this] (const char* id)
    {
        juce::StringArray items;
        if (auto* type = typeElementOf (*widgets.at (id).element))
            for (auto* item : type->getChildWithTagNameIterator ("Item"))
                items.add (item->getStringAttribute ("ID") + ":" + item->getStringAttribute ("Text"));
        return items.joinIntoString ("|");
    };

    juce::StringArray tuning, channels;
    // i runs from 1 to 21 and the frequency is 429+i: "1:A = 430 Hz" up to "21:A = 450 Hz". Only
    // entry 11, "A = 440 Hz", carries " (default)".
    for (int i = 1; i <= 21; ++i)
        tuning.add (juce::String (i) + ":A = " + juce::String (429 + i) + " Hz" + (i == 11 ? " (default)" : ""));
    for (int i = 1; i <= 16; ++i)
        channels.add (juce::String (i) + ":Channel " + juce::String (i));
    channels.add ("17:OMNI");

    const std::pair<const char*, juce::String> table[] {
        { "cmb_FileMenu", "30:Undo|31:Redo|0:-|1:Initialize Program|4:Rename Program|2:Delete Program|3:Reload Factory Bank|0:-|40:Export Program...|41:Import Programs...|42:Export Bank...|43:Import Bank...|0:-|10:User's Manual|11:About Klavex|50:Zoom..." },
        { "cmb_Zoom", "75:75 %|100:100 %|125:125 %|150:150 %|200:200 %" },
        { "cmb_WahType", "1:LFO|2:Dynamic|3:Manual" },
        { "cmb_AmpType", "1:TWIN|2:JCM|3:AC|4:RJC|5:BASS" },
        { "cmb_GlobalTuning", tuning.joinIntoString ("|") },
        { "cmb_MidiChannel", channels.joinIntoString ("|") },
        { "cmb_WahControl", "1:Mod.Wheel CC# 1|2:Pedal CC# 4|3:Pedal CC# 11" },
        { "cmb_OctaveShift", "1:Normal|2:Octave Down|3:Octave Up" },
        { "cmb_SelectProgram", "" },
    };
    for (const auto& [id, items] : table)
        EXPECT_EQ (itemsOf (id), items) << id;

    EXPECT_EQ (widgets.at ("cmb_GlobalTuning").element->getIntAttribute ("Default"), 11);
    EXPECT_EQ (widgets.at ("cmb_MidiChannel").element->getIntAttribute ("Default"), 17);

    const auto& menu = *typeElementOf (*widgets.at ("cmb_FileMenu").element);
    EXPECT_TRUE (menu.getBoolAttribute ("MenuMode"));
    EXPECT_EQ (menu.getIntAttribute ("ItemWidth"), 220);
    const auto& programs = *typeElementOf (*widgets.at ("cmb_SelectProgram").element);
    // Asking with a default of true means a missing DrawArrow fails the check: the attribute has
    // to be present and false.
    EXPECT_FALSE (programs.getBoolAttribute ("DrawArrow", true));
    EXPECT_EQ (programs.getIntAttribute ("AnimationTime"), 150);
    EXPECT_EQ (programs.getIntAttribute ("ItemWidth"), 240);
    EXPECT_EQ (programs.getIntAttribute ("ItemHeight"), 30);
}

TEST_F (ShippedLayout, EveryParameterHasOneWidgetWithItsRangeAndDefault)
{
    // Counts every Parameter by its ID, including ones with an empty ID, before any lookup. This
    // catches duplicates that widgetsById drops.
    std::map<juce::String, int> count;
    for (auto* panel : mainWindowOf (*product)->getChildWithTagNameIterator ("Panel"))
        for (auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
            ++count[parameter->getStringAttribute ("ID")];

    for (const auto& row : Klavex::Parameters)
    {
        SCOPED_TRACE (row.paramID);
        // Exactly one widget per parameter; operator[] records a missing one as 0.
        EXPECT_EQ (count[row.paramID], 1);
        const auto& element = *widgets.at (row.paramID).element;
        // Only slider widgets (IDs starting "sld_") are compared with the parameter's range. Min
        // and Max must equal it exactly, while Default is compared as floats, within a few units
        // in the last place.
        if (juce::String (row.paramID).startsWith ("sld_"))
        {
            EXPECT_EQ (element.getDoubleAttribute ("Min"), row.minValue);
            EXPECT_EQ (element.getDoubleAttribute ("Max"), row.maxValue);
            EXPECT_FLOAT_EQ ((float) element.getDoubleAttribute ("Default"), row.defaultValue);
        }
    }
}

TEST_F (ShippedLayout, TextsAndRestrictionsAreAsShipped)
{
    // The trimmed text inside a widget's settings element.
    auto textOf = [this] (const char* id) { return typeElementOf (*widgets.at (id).element)->getAllSubText().trim(); };
    EXPECT_EQ (textOf ("lbl_FeedbackWarning"), "WARNING!!!");
    EXPECT_EQ (juce::Colour::fromString (typeElementOf (*widgets.at ("lbl_FeedbackWarning").element)->getStringAttribute ("Color")),
               juce::Colour (0xffff8080));

    const auto& cowbell = *typeElementOf (*widgets.at ("btn_Cowbell").element);
    EXPECT_TRUE (cowbell.getBoolAttribute ("Mouse"));
    // With no Color the label area draws nothing yet still takes the mouse, as the line before
    // requires.
    EXPECT_TRUE (cowbell.getStringAttribute ("Color").isEmpty()) << "the cowbell area must stay invisible";

    const auto& device = *widgets.at ("btn_OpenDeviceSettings").element;
    EXPECT_EQ (device.getStringAttribute ("Label"), "Device Settings");
    // The Restriction is a child of the Parameter element itself, not of its settings element.
    auto* restriction = device.getChildByName ("Restriction");
    ASSERT_NE (restriction, nullptr);
    EXPECT_EQ (restriction->getStringAttribute ("ShowIf"), "Standalone");

    const auto& pc = *typeElementOf (*widgets.at ("btn_ReceiveMidiPC").element);
    EXPECT_EQ (pc.getStringAttribute ("OnLabel"), "YES");
    EXPECT_EQ (pc.getStringAttribute ("OffLabel"), "NO");

    const auto& help = *typeElementOf (*widgets.at ("text_Help").element);
    // A default of true again makes a missing Scroll attribute fail.
    EXPECT_FALSE (help.getBoolAttribute ("Scroll", true));
    EXPECT_TRUE (help.getBoolAttribute ("MobileStyle"));
    EXPECT_EQ (juce::Colour::fromString (help.getStringAttribute ("Color")), juce::Colour (0x00000000));
}

// Every picture a widget or page names is embedded, decodes, and has the size its widget draws:
// film strips divide into whole frames of the widget's size, thumbs fit their track, icons are square.
TEST_F (ShippedLayout, EveryNamedPictureIsEmbeddedAtTheSizeItsWidgetNeeds)
{
    // Records every picture name requested, whether or not it decodes, so the comparison at the
    // end also catches names that are not in the expected list.
    std::set<juce::String> checked;
    auto picture = [&checked] (const juce::String& name)
    {
        checked.insert (name);
        return embeddedImage (name);
    };

    for (auto* panel : mainWindowOf (*product)->getChildWithTagNameIterator ("Panel"))
    {
        if (const auto background = panel->getStringAttribute ("Background"); background.isNotEmpty())
        {
            // Each page background must match the product's size of 1024x512.
            const auto image = picture (background);
            ASSERT_TRUE (image.isValid()) << background;
            EXPECT_EQ (image.getBounds(), juce::Rectangle<int> (1024, 512)) << background;
        }

        for (auto* parameter : panel->getChildWithTagNameIterator ("Parameter"))
        {
            const auto id = parameter->getStringAttribute ("ID");
            const auto type = parameter->getStringAttribute ("Type");
            const auto width = parameter->getIntAttribute ("Width"), height = parameter->getIntAttribute ("Height");
            const auto* settings = typeElementOf (*parameter);
            SCOPED_TRACE (id);

            if (type == "ImgButton")
            {
                ASSERT_NE (settings, nullptr);
                const auto image = picture (settings->getStringAttribute ("ButtonImage"));
                ASSERT_TRUE (image.isValid());
                // Latch buttons take their frame count from Frames; every other kind uses 2 frames
                // stacked vertically. A 72x164 widget with 2 frames needs a 72x328 picture.
                const auto frames = settings->getStringAttribute ("ButtonType") == "Latch" ? settings->getIntAttribute ("Frames") : 2;
                // A missing Frames reads as 0, so this check comes before the modulo and the
                // division below.
                ASSERT_GE (frames, 1);
                EXPECT_EQ (image.getHeight() % frames, 0);
                EXPECT_EQ (image.getWidth(), width);
                EXPECT_EQ (image.getHeight() / frames, height);
            }
            else if (type == "SingleImgButton")
            {
                ASSERT_NE (settings, nullptr);
                const auto image = picture (settings->getStringAttribute ("ButtonImage"));
                ASSERT_TRUE (image.isValid());
                // A square icon at least as wide as the button. A 32-wide button accepts any
                // square icon that is 32 or more pixels wide.
                EXPECT_EQ (image.getWidth(), image.getHeight());
                EXPECT_GE (image.getWidth(), width) << "icons are drawn scaled down, never up";
            }
            else if (type == "ImgSlider")
            {
                ASSERT_NE (settings, nullptr);
                const auto thumb = picture (settings->getStringAttribute ("SliderImage"));
                ASSERT_TRUE (thumb.isValid());
                EXPECT_EQ (thumb.getWidth(), width);
                // The thumb must match the track's width and be shorter than it: 30 wide and under
                // 222 tall for sld_Damper.
                EXPECT_LT (thumb.getHeight(), height) << "the thumb needs room to travel";
            }
            else if (type == "ImgKnob" || type == "NeedleVuMeter" || type == "ImgAnimation" || type == "ImgSlideSelector")
            {
                // Any widget of these types in the layout fails the test until it gets its own
                // picture checks.
                ADD_FAILURE() << "no check written yet for " << type;
            }
            else if (type == "HtmlView")
            {
                ASSERT_NE (settings, nullptr);
                // The help view must name no source file.
                EXPECT_TRUE (settings->getStringAttribute ("src").isEmpty());
            }
        }
    }

    // Eighteen names: two backgrounds, six button strips, one slider thumb and nine icons.
    const std::set<juce::String> expected {
        "background.png", "settings_bkg.png",
        "a01_brilliant.png", "a02_treble.png", "a03_medium.png", "a04_soft.png", "a05_cd.png", "a06_ab.png",
        "DamperKnob.png",
        "menu.png", "add_w64.png", "arrow_left_w128.png", "arrow_right_w128.png",
        "text_w256.png", "gears_w128.png", "cancel_w128.png", "search_w256.png", "compare_w64.png",
    };
    // Set equality fails both on a picture named in the layout but missing here and on a name
    // listed here that the layout never uses.
    EXPECT_EQ (checked, expected);
}

// The splash is named by no widget or page, so it is checked on its own, at 674x348.
TEST (StartUpPicture, SplashIsEmbeddedAtItsSize)
{
    const auto splash = embeddedImage ("Klavex_Splash.png");
    ASSERT_TRUE (splash.isValid());
    EXPECT_EQ (splash.getBounds(), juce::Rectangle<int> (674, 348));
}

} // namespace
