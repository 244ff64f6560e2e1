#pragma once

#include "ui/ImageWidgets.h"
#include "ui/MidiKeyboardWithOverlays.h"
#include "ui/QelCustomComboBox.h"
#include "ui/QelSlideMenu.h"
#include "ui/QelTableList.h"
#include "ui/TextFieldWithLabel.h"
#include "ui/UIResources.h"
#include "ui/VectorWidgets.h"

#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

/** The interface built at run time from an XML layout: pages (tabs) of widgets. It owns every
    page and widget it builds, reports every user action through onValueChange (onMidiMessage for
    on-screen keyboards, onTabChange for pages) and takes values back by widget ID through Update,
    which never reports them again. Message thread only. */
class PluginUI : public juce::Component,
                 public juce::Slider::Listener,
                 public juce::Button::Listener,
                 public juce::ComboBox::Listener,
                 public juce::MidiKeyboardState::Listener
{
public:
    /** The page container; its onCurrentTabChanged reports page changes. */
    class QelTabbedComponent : public juce::TabbedComponent
    {
    public:
        QelTabbedComponent();

        std::function<void (int index, const juce::String& name)> onCurrentTabChanged;

        /** The content of the first tab with this name, or null. */
        juce::Component* getTabContentComponentByTabName (const juce::String& name) const;

        void currentTabChanged (int newCurrentTabIndex, const juce::String& newCurrentTabName) override;
    };

    /** A label that reports the release of a mouse button pressed on it. */
    class ClickableLabel : public juce::Label
    {
    public:
        using juce::Label::Label;

        std::function<void (const juce::MouseEvent&)> onMouseUp;

        void mouseUp (const juce::MouseEvent& e) override;
    };

    /** What the builder knows when a page asks for the standalone audio/MIDI settings. */
    struct AudioMidiSettingsRequest
    {
        int width = 0;                   // the component is width x 690 pixels
        juce::Colour pageColour;         // resizable-window background
        juce::Colour contentColour;      // combo boxes, lists, pop-up menus and buttons
        bool hasContentColour = false;
    };

    /** Makes the standalone application's audio/MIDI settings component (filled in by the
        standalone application; while it is empty the settings page stays empty). */
    static std::function<std::unique_ptr<juce::Component> (const AudioMidiSettingsRequest&)> createAudioMidiSettings;

    /** Makes the view of an HtmlView widget from its type element (the view lives with the editor;
        while this is empty, HtmlView widgets are not created). */
    std::function<std::unique_ptr<juce::Component> (const juce::XmlElement& typeElement)> createHtmlView;

    PluginUI();
    ~PluginUI() override;

    // -------------------------------------------------------------- outgoing
    std::function<void (int tabIndex, const juce::String& tabName)> onTabChange;
    std::function<void (const juce::String& productCode, const juce::String& widgetID, double value)> onValueChange;
    /** A slider's drag (or wheel step, or double click back to its default) begins (true) and
        ends (false): the values it reports through onValueChange in between belong together.
        Every other widget reports single values. */
    std::function<void (const juce::String& widgetID, bool starting)> onGesture;
    std::function<void (const juce::MidiMessage&)> onMidiMessage;

    // -------------------------------------------------------------- building
    /** Builds every page and widget from the layout text. Called once; a broken layout builds
        what it can and never fails. */
    void ParseXmlUI (const juce::String& layoutText);

    /** Where pictures, fonts and texts named by the layout come from (default: the program's
        embedded resources). Set before ParseXmlUI. */
    QelResources::Lookup resources { QelResources::findEmbedded };

    /** Words the layout's restrictions test against ("Standalone ", "Mac ", "Windows " ...).
        Set before ParseXmlUI to build for another platform. */
    juce::String platform;

    // -------------------------------------------------------------- incoming
    /** Sets every widget whose ID is id to the value, without notification (the argument is
        ignored: Update never reports a value back). */
    void Update (const juce::String& id, double value, juce::NotificationType notification = juce::dontSendNotification);

    /** The first direct child of parent (this when null) with the component ID; otherwise the
        search goes on inside parent's child at startIndex. */
    juce::Component* getChildComponentByID (const juce::String& id, juce::Component* parent = nullptr, int startIndex = 0);

    /** Selects every tab with this name (reported through onTabChange). */
    void setCurrentTabByName (const juce::String& name);

    /** The visible widget with this ID on the page shown (at any depth, inside visible parents),
        or null. */
    juce::Component* findShownWidget (const juce::String& id) const;

    void paint (juce::Graphics&) override {}
    void resized() override;

    // -------------------------------------------------------------- open members
    juce::String productCode;
    juce::String productName;

    std::unique_ptr<QelTabbedComponent> tabs;
    juce::LookAndFeel_V4 lookAndFeel;
    juce::MidiKeyboardState keyboardState;

    // Owned widget lists; the list a widget sits in decides how Update treats it.
    juce::OwnedArray<juce::Component> pages;                    // 1
    juce::OwnedArray<juce::GroupComponent> groups;              // 2
    juce::OwnedArray<ImgRotaryKnob> imgKnobs;                   // 3
    juce::OwnedArray<ImgToggleButton> imgButtons;               // 4
    juce::OwnedArray<SingleFrameImgButton> singleImgButtons;    // 5
    juce::OwnedArray<ImgVerticalSlider> imgSliders;             // 6
    juce::OwnedArray<juce::Slider> sliders;                     // 7  Slider, CustomKnob, CustomSlider
    juce::OwnedArray<juce::ComboBox> comboBoxes;                // 8
    juce::OwnedArray<QelCustomComboBox> customComboBoxes;       // 9
    juce::OwnedArray<juce::ToggleButton> toggleButtons;         // 10 ToggleButton, RockerSwitch
    juce::OwnedArray<juce::TextButton> textButtons;             // 11 TextButton, RadioButton, CLOSE
    juce::OwnedArray<juce::Label> labels;                       // 12 captions and Label
    juce::OwnedArray<juce::ImageComponent> backgrounds;         // 13
    juce::OwnedArray<QelPadXY> pads;                            // 14
    juce::OwnedArray<NeedleVuMeter> needleMeters;               // 15
    juce::OwnedArray<juce::Component> htmlViews;                // 16 QelHtmlTextEdit
    juce::OwnedArray<QelTableList> tableLists;                  // 17
    juce::OwnedArray<QelImageSlideSelector> slideSelectors;     // 18
    juce::OwnedArray<TextFieldWithLabel> textFields;            // 19
    juce::OwnedArray<juce::TextEditor> textEditors;             // 20
    juce::OwnedArray<MidiKeyboardWithOverlays> keyboards;       // 21
    juce::OwnedArray<QelVuMeter2> vuMeters;                     // 22
    juce::OwnedArray<ImgAnimation> animations;                  // 23
    juce::OwnedArray<QelSlideMenu> slideMenus;                  // 24
    juce::OwnedArray<juce::DropShadower> shadows;               // 25

    std::unique_ptr<juce::Component> settingsComponent;
    juce::Viewport settingsViewport;
    // Made with the first widget that has tooltips (the table lists): the tooltip window watches
    // the mouse eight times a second, and the global mouse listener it adds makes the desktop
    // look ten times a second, for as long as it exists.
    std::unique_ptr<juce::TooltipWindow> tooltipWindow;

    // -------------------------------------------------------------- listeners
    void sliderValueChanged (juce::Slider*) override;
    void sliderDragStarted (juce::Slider*) override;
    void sliderDragEnded (juce::Slider*) override;
    void buttonClicked (juce::Button*) override;
    void comboBoxChanged (juce::ComboBox*) override;
    void handleNoteOn (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;
    void handleNoteOff (juce::MidiKeyboardState*, int midiChannel, int midiNoteNumber, float velocity) override;

private:
    struct WidgetLayout;

    void buildPanel (const juce::XmlElement& panel, int settingsWidth, int settingsHeight);
    void buildAudioMidiSettings (const juce::XmlElement& panel, juce::Component& page, int width, int height);
    void buildWidget (const juce::XmlElement& parameter, juce::Component& page);

    // One builder per layout type: each creates, configures and places its widget, or nothing.
    void buildGroup (const WidgetLayout&);
    void buildImgKnob (const WidgetLayout&);
    void buildImgButton (const WidgetLayout&);
    void buildSingleImgButton (const WidgetLayout&);
    void buildImgSlider (const WidgetLayout&);
    void buildSlider (const WidgetLayout&);
    void buildCustomKnob (const WidgetLayout&);
    void buildCustomSlider (const WidgetLayout&);
    void buildComboBox (const WidgetLayout&);
    void buildCustomComboBox (const WidgetLayout&);
    void buildToggleButton (const WidgetLayout&);
    void buildRadioButton (const WidgetLayout&);
    void buildTextButton (const WidgetLayout&);
    void buildLabel (const WidgetLayout&);
    void buildPadXY (const WidgetLayout&);
    void buildNeedleVuMeter (const WidgetLayout&);
    void buildKeyboard (const WidgetLayout&);
    void buildHtmlView (const WidgetLayout&);
    void buildTableList (const WidgetLayout&);
    void buildImgSlideSelector (const WidgetLayout&);
    void buildTextField (const WidgetLayout&);
    void buildTextEditor (const WidgetLayout&);
    void buildVuMeter (const WidgetLayout&);
    void buildImgAnimation (const WidgetLayout&);
    void buildSlideMenu (const WidgetLayout&);
    void buildRockerSwitch (const WidgetLayout&);

    // Shared steps of the builders.
    void place (juce::Component& widget, const WidgetLayout&, bool setBounds = true);
    void setUpSlider (juce::Slider& slider, const WidgetLayout&);
    void addCaption (juce::Component& widget, const WidgetLayout&, bool onLeft, bool centred = false);
    void addShadow (juce::Component& widget, const WidgetLayout&);
    juce::Image image (const juce::String& fileName) const;
    // The picture painted at twice its size ("name_x2.png"), invalid when the artwork has none.
    juce::Image largerImage (const juce::String& fileName) const;
    void notify (const juce::String& id, double value);

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PluginUI)
};
