/*
 * Runs the shell of the run-time interface. The constructor sets up the tabbed page container and
 * a shared look-and-feel. Listener callbacks turn user actions into onValueChange, onGesture and
 * onMidiMessage calls tagged with widget IDs. Update pushes values back into every widget list by
 * ID without reporting them. Look-ups find widgets by component ID, either by a walk down from a
 * parent or among the visible widgets of the page shown. The destructor detaches the look-and-feel
 * and the keyboard listener before the members are destroyed.
 */
#include "ui/PluginUI.h"

#include "ui/LayoutValues.h"

#include <cmath>

// Shared by every PluginUI and empty until something assigns it; buildAudioMidiSettings calls it
// only when it is set, so an empty factory leaves the settings page without a component.
std::function<std::unique_ptr<juce::Component> (const PluginUI::AudioMidiSettingsRequest&)> PluginUI::createAudioMidiSettings;

// ------------------------------------------------------------------ QelTabbedComponent
PluginUI::QelTabbedComponent::QelTabbedComponent()
    : juce::TabbedComponent (juce::TabbedButtonBar::TabsAtTop)
{
}

juce::Component* PluginUI::QelTabbedComponent::getTabContentComponentByTabName (const juce::String& name) const
{
    // indexOf gives the first tab whose name matches exactly, or -1, so with duplicate names only
    // the first page is found, and an unknown name yields null.
    const auto index = getTabNames().indexOf (name);
    return index >= 0 ? getTabContentComponent (index) : nullptr;
}

void PluginUI::QelTabbedComponent::currentTabChanged (int index, const juce::String& name)
{
    // TabbedComponent calls this after each change of the current tab; it only forwards the change
    // to onCurrentTabChanged, which the PluginUI constructor links to onTabChange.
    if (onCurrentTabChanged != nullptr)
        onCurrentTabChanged (index, name);
}

// ------------------------------------------------------------------ ClickableLabel
void PluginUI::ClickableLabel::mouseUp (const juce::MouseEvent& e)
{
    // JUCE sends mouseUp to the component that received the press, even if the pointer has moved
    // off it; with no handler set, the release is dropped.
    if (onMouseUp != nullptr)
        onMouseUp (e);
}

// ------------------------------------------------------------------ the shell
PluginUI::PluginUI()
    : platform (QelLayout::currentPlatform())
{
    // The tabs must exist before ParseXmlUI runs, because it adds one tab per built page and may
    // hide the bar.
    tabs = std::make_unique<QelTabbedComponent>();
    // A transparent outline colour keeps the tabbed component from drawing a frame around the
    // pages.
    tabs->setColour (juce::TabbedComponent::outlineColourId, juce::Colours::transparentBlack);
    // Tab changes arrive through QelTabbedComponent and leave through onTabChange, so onTabChange
    // can be assigned or replaced at any time after construction.
    tabs->onCurrentTabChanged = [this] (int index, const juce::String& name)
    {
        if (onTabChange != nullptr)
            onTabChange (index, name);
    };
    addAndMakeVisible (*tabs);

    // These colours go into the shell's own look-and-feel; sliders, combo boxes and the tooltip
    // window built later point at this same object.
    lookAndFeel.setColour (juce::ScrollBar::thumbColourId, juce::Colour (0xffa0a0a8));
    lookAndFeel.setColour (juce::TextButton::buttonColourId, juce::Colours::black);
    lookAndFeel.setColour (juce::ComboBox::backgroundColourId, juce::Colour (0xfa101010));
    lookAndFeel.setColour (juce::PopupMenu::backgroundColourId, juce::Colour (0xfa101010));
    lookAndFeel.setColour (juce::TooltipWindow::outlineColourId, juce::Colour (0xff2d0f02));
    lookAndFeel.setColour (juce::TooltipWindow::backgroundColourId, juce::Colour (0xffe2dd20));
    lookAndFeel.setColour (juce::TooltipWindow::textColourId, juce::Colour (0xff101010));
    // Components under this shell that set no look-and-feel of their own draw with this one.
    setLookAndFeel (&lookAndFeel);
}

PluginUI::~PluginUI()
{
    // Members then go in reverse order of declaration: the tooltip window, the settings viewport
    // and component, the widget lists from the shadows back to the pages (each page deleted once,
    // by its list: the tabbed component only refers to its pages), the keyboard state, the
    // look-and-feel and last the tabs.
    setLookAndFeel (nullptr);
    // The tooltip window exists only once a table list has been built, hence the check; the two
    // loops cover the sliders and combo boxes that buildSlider and buildComboBox pointed at
    // lookAndFeel.
    if (tooltipWindow != nullptr)
        tooltipWindow->setLookAndFeel (nullptr);
    for (auto* slider : sliders)
        slider->setLookAndFeel (nullptr);
    for (auto* box : comboBoxes)
        box->setLookAndFeel (nullptr);
    // Detaches the shell from the shared keyboard state, to which buildKeyboard attached it.
    keyboardState.removeListener (this);
}

void PluginUI::resized()
{
    // Only a visible shell lays out its tabs; while it is hidden, the tabs keep the bounds they
    // had.
    if (isVisible())
        tabs->setBounds (getLocalBounds());
}

// ------------------------------------------------------------------ look-ups
juce::Component* PluginUI::getChildComponentByID (const juce::String& id, juce::Component* parent, int startIndex)
{
    // Iterative form of "search parent, else go on inside its child at startIndex".
    auto* container = parent != nullptr ? parent : static_cast<juce::Component*> (this);

    // Trace with startIndex 0: the direct children of this are searched, then the children of its
    // child 0, then those of that child's child 1, and so on. The walk ends with null once a level
    // has too few children for the next index.
    for (;;)
    {
        for (auto* child : container->getChildren())
            if (child->getComponentID() == id)
                return child;

        if (startIndex >= container->getNumChildComponents())
            return nullptr;

        container = container->getChildComponent (startIndex);
        ++startIndex;
    }
}

juce::Component* PluginUI::findShownWidget (const juce::String& id) const
{
    // An empty ID is refused up front, because every component without an ID would match it.
    if (id.isEmpty())
        return nullptr;
    // The search is depth first in child order; a hidden child is skipped together with everything
    // inside it, so a widget inside a hidden group is never found, even when the widget itself is
    // visible.
    const std::function<juce::Component* (juce::Component&)> search = [&] (juce::Component& parent) -> juce::Component*
    {
        for (auto* child : parent.getChildren())
        {
            if (! child->isVisible())
                continue;
            if (child->getComponentID() == id)
                return child;
            if (auto* found = search (*child))
                return found;
        }
        return nullptr;
    };
    // Only the content of the current tab is searched; with no page shown, the result is null.
    auto* page = tabs->getCurrentContentComponent();
    return page != nullptr ? search (*page) : nullptr;
}

void PluginUI::setCurrentTabByName (const juce::String& name)
{
    const auto names = tabs->getTabNames();
    // Every match is selected in turn, and each selection reports through onTabChange, so with
    // duplicate names the last match ends up current; an unknown name changes nothing.
    for (int i = 0; i < names.size(); ++i)
        if (names[i] == name)
            tabs->getTabbedButtonBar().setCurrentTabIndex (i, true);
}

// ------------------------------------------------------------------ outgoing values
void PluginUI::notify (const juce::String& id, double value)
{
    // Every outgoing value carries productCode, which stays empty until ParseXmlUI reads the
    // layout's Code; with no handler set, the value is dropped.
    if (onValueChange != nullptr)
        onValueChange (productCode, id, value);
}

void PluginUI::sliderValueChanged (juce::Slider* slider)
{
    // Called by JUCE for user changes; Update and setUpSlider set values without notification, so
    // their values never arrive here.
    notify (slider->getComponentID(), slider->getValue());
}

void PluginUI::sliderDragStarted (juce::Slider* slider)
{
    if (onGesture != nullptr)
        onGesture (slider->getComponentID(), true);
}

void PluginUI::sliderDragEnded (juce::Slider* slider)
{
    if (onGesture != nullptr)
        onGesture (slider->getComponentID(), false);
}

void PluginUI::buttonClicked (juce::Button* button)
{
    // Reports the toggle state as 1 or 0; buttons that do not toggle on click, such as plain text
    // buttons and the settings CLOSE button, report 0 at each click.
    notify (button->getComponentID(), button->getToggleState() ? 1.0 : 0.0);
}

void PluginUI::comboBoxChanged (juce::ComboBox* box)
{
    // Reports the selected item's ID, which JUCE gives as 0 when nothing is selected; Update sends
    // the same ID back through setSelectedId.
    notify (box->getComponentID(), box->getSelectedId());
}

void PluginUI::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    // Builds a MIDI note-on from raw bytes. The keyboard state gives channels 1 to 16, so channel
    // 1 gives status 0x90 and channel 16 gives 0x9F. Velocity 1.0 becomes 127 and 0.5 becomes 63,
    // because the cast truncates.
    if (onMidiMessage != nullptr)
        onMidiMessage (juce::MidiMessage (0x90 + channel - 1, note, (int) (velocity * 127.0f), 0.0));
}

void PluginUI::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    // Same encoding with the note-off status, so channel 1 gives 0x80; the release velocity is
    // passed on as it comes rather than set to zero.
    if (onMidiMessage != nullptr)
        onMidiMessage (juce::MidiMessage (0x80 + channel - 1, note, (int) (velocity * 127.0f), 0.0));
}

// ------------------------------------------------------------------ incoming values
namespace
{
    // Calls apply on each widget in the list whose component ID equals id; IDs need not be unique,
    // so several widgets, even in different lists, can take one value.
    template <typename Widget, typename Apply>
    void forEachWithID (const juce::OwnedArray<Widget>& list, const juce::String& id, Apply&& apply)
    {
        for (auto* widget : list)
            if (widget->getComponentID() == id)
                apply (*widget);
    }
}

void PluginUI::Update (const juce::String& id, double value, juce::NotificationType)
{
    // NaN is dropped before any list is touched, so no slider, meter or toggle ever receives it.
    if (std::isnan (value))
        return;  // no widget has a place for it

    // Any positive value turns a toggle on: 0.3 and 1 give on, while 0 and -1 give off.
    const bool on = value > 0.0;
    const auto setToggle = [on] (juce::Button& b) { b.setToggleState (on, juce::dontSendNotification); };
    const auto setSlider = [value] (juce::Slider& s) { s.setValue (value, juce::dontSendNotification); };

    // Every list is searched, so an ID shared by a toggle and a slider sets both; the JUCE
    // buttons, sliders and combo boxes are set with dontSendNotification, so their listener
    // callbacks here stay silent.
    forEachWithID (imgButtons, id, setToggle);
    forEachWithID (toggleButtons, id, setToggle);
    forEachWithID (textButtons, id, setToggle);
    forEachWithID (imgKnobs, id, setSlider);
    forEachWithID (imgSliders, id, setSlider);
    forEachWithID (sliders, id, setSlider);
    // Combo boxes take an item ID, so the value is converted once by truncateToInt and shared by
    // both kinds of combo box.
    const auto itemID = QelLayout::truncateToInt (value);
    forEachWithID (comboBoxes, id, [itemID] (juce::ComboBox& c) { c.setSelectedId (itemID, juce::dontSendNotification); });
    forEachWithID (customComboBoxes, id, [itemID] (QelCustomComboBox& c) { c.setSelectedId (itemID); });
    // Meters, selectors and animations take the raw value; the needle meter, for example, maps it
    // onto one of its frames.
    forEachWithID (needleMeters, id, [value] (NeedleVuMeter& m) { m.setValue (value); });
    forEachWithID (slideSelectors, id, [value] (QelImageSlideSelector& s) { s.setValue (value); });
    forEachWithID (animations, id, [value] (ImgAnimation& a) { a.setValue (value); });
    forEachWithID (vuMeters, id, [value] (QelVuMeter2& m) { m.setLevelFromValue (value); });
}
