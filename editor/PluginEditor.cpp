#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "editor/HtmlViewFactory.h"
#include "editor/KlavexVersion.h"
#include "programs/ProgramManager.h"
#include "ui/MidiKeyboardWithOverlays.h"
#include "ui/MobileStyleTextEditor.h"
#include "ui/PluginUI.h"
#include "ui/QelCustomComboBox.h"

#include <utility>

namespace
{
const juce::Colour favouriteColour { 0xFFFDFB30 };

// The global options and their widgets: (widget ID, option key, default text, offset to the
// widget value).
struct GlobalOptionWidget
{
    const char* widgetID;
    const char* key;
    const char* defaultText;
    int offset;
};
constexpr GlobalOptionWidget globalOptionWidgets[] = {
    { "cmb_GlobalTuning", "GlobalTuning", "11", 0 },
    { "cmb_MidiChannel", "MidiChannel", "17", 0 },
    { "cmb_WahControl", "WahControl", "2", 1 },
    { "cmb_OctaveShift", "OctaveShift", "0", 1 },
    { "btn_ReceiveMidiPC", "ReceiveMidiPC", "1", 0 },
    { "btn_UseAftertouch", "UseAftertouch", "1", 0 },
    { "btn_UsePitchBend", "UsePitchBend", "1", 0 },
};
} // namespace

KlavexAudioProcessorEditor::KlavexAudioProcessorEditor (KlavexAudioProcessor& owner)
    : juce::AudioProcessorEditor (owner), processor (owner)
{
    if (processor.isMobileStandalone)
        designHeight = 768;
    // A click anywhere in the window (on a control that takes no focus itself) focuses the editor,
    // so that its keys (Escape, undo and redo) reach it inside a host too.
    setWantsKeyboardFocus (true);
    setSize (designWidth, designHeight);
    MakeUI();
    if (! processor.isMobileStandalone)
        MakeResizable();
    ShowDataNotices();
    startTimer (timerMilliseconds);
}

void KlavexAudioProcessorEditor::ShowDataNotices()
{
    // One paragraph for each thing found, set apart by an empty line.
    juce::StringArray paragraphs;
    for (const auto& notice : processor.TakeDataNotices())
        paragraphs.addLines (notice);
    paragraphs.removeEmptyStrings();
    if (! paragraphs.isEmpty())
        dialog->Open (QelDialogWindow::message, "PLEASE NOTE!", paragraphs.joinIntoString ("\n\n"), nullptr);
}

KlavexAudioProcessorEditor::~KlavexAudioProcessorEditor()
{
    // Nothing may call back into a half-destroyed editor: the timer, the keyboard and the mouse
    // hooks go first.
    stopTimer();
    if (zoomDefaultWriter.isTimerRunning())
        zoomDefaultWriter.timerCallback(); // closed right after a resize: the default is written now
    dialog->removeKeyListener (this);
    keyboardState.removeListener (this);
    browser.history.clear();
    if (pluginUI != nullptr)
    {
        pluginUI->removeMouseListener (this);
        pluginUI->onValueChange = nullptr;
        pluginUI->onGesture = nullptr;
    }
    EndOpenGestures(); // closed in the middle of a drag: the host must not wait for its end
    processor.EndCompare(); // closed while compare is held: the edit sounds again
    bubble.reset();
    keyboard.reset();
    aboutScreen.reset();
    logo.reset();
    dialog.reset();
    entryHint.reset();
    textEntry.reset();
    pluginUI.reset();
}

void KlavexAudioProcessorEditor::MakeUI()
{
    pluginUI = std::make_unique<PluginUI>();
    addAndMakeVisible (*pluginUI);
    pluginUI->tabs->setTabBarDepth (0);
    // Without a tab bar the pages' outline would still take a pixel on the left, right and
    // bottom: the page would sit one pixel right, its last column and row cut off.
    pluginUI->tabs->setOutline (0);
    pluginUI->createHtmlView = [] (const juce::XmlElement& typeElement) -> std::unique_ptr<juce::Component>
    {
        return createHtmlViewFromLayout (typeElement);
    };
    pluginUI->ParseXmlUI (QelResources::loadText (pluginUI->resources, "Klavex.xml"));
    pluginUI->addMouseListener (this, true);

    dialog = std::make_unique<QelDialogWindow> (false, true);
    dialog->afterAnswer = [this] { ShowNews(); };
    dialog->setTransform (juce::AffineTransform::scale (1.25f));
    dialog->setColour (juce::AlertWindow::backgroundColourId, juce::Colour (0xFA1A1010));
    dialog->addKeyListener (this);
    dialog->SetBlockedArea (*this); // the on-screen keyboard too, not the window around
    pluginUI->addChildComponent (*dialog);

    auto* firstPage = pluginUI->tabs->getTabContentComponent (0);
    if (firstPage != nullptr)
        for (auto* child : firstPage->getChildren())
            if (auto* slider = dynamic_cast<juce::Slider*> (child))
                slider->setMouseDragSensitivity (200);

    logo = std::make_unique<CQelLogo>();
    logo->setMouseCursor (juce::MouseCursor::PointingHandCursor);
    logo->colour = juce::Colour (0x40FFFFFF);
    logo->setBounds (getWidth() - 162, 15, 150, 50);
    logo->onClick = [this] (const juce::MouseEvent&) { ShowAboutScreen(); };
    if (firstPage != nullptr)
        firstPage->addAndMakeVisible (*logo);

    bubble = std::make_unique<juce::BubbleMessageComponent> (150);
    bubble->setColour (juce::BubbleComponent::backgroundColourId, juce::Colours::black);
    bubble->setColour (juce::BubbleComponent::outlineColourId, juce::Colours::white);
    bubble->setAllowedPlacement (juce::BubbleComponent::above);
    pluginUI->addChildComponent (*bubble);

    // The zoom sizes open from the file menu's "Zoom...": their box under the menu icon takes no
    // clicks of its own.
    if (auto* zoomChoices = pluginUI->getChildComponentByID ("cmb_Zoom", pluginUI->tabs->getTabContentComponentByTabName ("MAIN")))
        zoomChoices->setInterceptsMouseClicks (false, false);

    programList = dynamic_cast<QelCustomComboBox*> (
        pluginUI->getChildComponentByID ("cmb_SelectProgram", pluginUI->tabs->getTabContentComponentByTabName ("MAIN")));

    for (auto* label : pluginUI->labels)
        if (label->getComponentID() == "lbl_VersionInfo")
            label->setText ("v." + juce::String (Klavex::versionString), juce::dontSendNotification);

    // The manual: "help.htm" first; links open pages here; search hits yellow with black text.
    browser.attachTo (dynamic_cast<QelHtmlTextEdit*> (pluginUI->getChildComponentByID (
                          "text_Help", pluginUI->tabs->getTabContentComponentByTabName ("HELP"))),
                      "help.htm");

    pluginUI->onValueChange = [this] (const juce::String&, const juce::String& widgetID, double value)
    {
        HandleCommand (widgetID, value);
        ShowNews(); // what the editor's own command changed shows at once, not at the next tick
    };
    pluginUI->onGesture = [this] (const juce::String& widgetID, bool starting)
    {
        HandleGesture (widgetID, starting);
        ShowNews();
    };

    SetUpFavourites();
    FillProgramLists();
    ShowGlobalOptions();
    ShowUndoMenuItems();
    ShowValues (~0u);
    ShowProgramName();

    if (processor.isMobileStandalone)
        CreateOnScreenKeyboard();
}

void KlavexAudioProcessorEditor::ShowGlobalOptions()
{
    for (const auto& option : globalOptionWidgets)
    {
        const int stored = processor.GetGlobalOption (option.key, option.defaultText).getIntValue();
        pluginUI->Update (option.widgetID, stored + option.offset, juce::dontSendNotification);
    }
}

void KlavexAudioProcessorEditor::CreateOnScreenKeyboard()
{
    keyboard = std::make_unique<MidiKeyboardWithOverlays> (keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard);
    keyboardState.addListener (this);
    addAndMakeVisible (*keyboard);
    keyboard->setAvailableRange (21, 108);
    keyboard->setBlackNoteLengthProportion (0.61f);
    keyboard->setMidiChannel (1);
    keyboard->setMidiChannelsToDisplay (1);
    keyboard->setScrollButtonsVisible (true);
    keyboard->setColour (juce::MidiKeyboardComponent::whiteNoteColourId, juce::Colour (0xFFE3E8C8));
    keyboard->setColour (juce::MidiKeyboardComponent::blackNoteColourId, juce::Colour (0xFF242321));
    keyboard->setColour (juce::MidiKeyboardComponent::mouseOverKeyOverlayColourId, juce::Colours::transparentWhite);
    keyboard->setColour (juce::MidiKeyboardComponent::keyDownOverlayColourId, juce::Colour (0xA0FFFFFF));
    keyboard->setColour (juce::MidiKeyboardComponent::upDownButtonBackgroundColourId, juce::Colour (0xBF808088));
    resized();
}

void KlavexAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void KlavexAudioProcessorEditor::resized()
{
    if (pluginUI == nullptr)
        return;
    if (processor.isMobileStandalone)
    {
        pluginUI->setBounds (0, 0, designWidth, designHeight);
        pluginUI->setTransform (juce::AffineTransform::scale ((float) getWidth() / (float) designWidth));
    }
    else
    {
        const float scale = juce::jmin ((float) getWidth() / (float) designWidth, (float) getHeight() / (float) designHeight);
        pluginUI->setTransform (juce::AffineTransform::scale (scale));
        const auto centre = getLocalBounds().getCentre().toFloat() / scale;
        pluginUI->setBounds (juce::Rectangle<int> (designWidth, designHeight).withCentre (centre.roundToInt()));
        NoteZoomOfScale (scale);
    }

    if (keyboard != nullptr)
    {
        const auto area = getLocalArea (pluginUI.get(), pluginUI->getLocalBounds());
        const int bottom = area.getBottom();
        const int width = area.getWidth();
        keyboard->setBounds (0, bottom, width, juce::jmin (getHeight() - bottom, width / 4));
        const float keyWidth = (float) keyboard->getWidth() / 22.0f;
        keyboard->setKeyWidth (keyWidth);
        keyboard->setScrollButtonWidth ((int) (keyWidth * 0.5f));
        const auto range = juce::Range<int> (21, 108);
        keyboard->setLowestVisibleKey (range.getStart() > 48 ? range.getStart() : juce::jmin (range.getEnd(), 48));
    }
}

void KlavexAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    auto* pressed = event.eventComponent;
    if (pressed == nullptr || pressed == this)
        return;
    const auto id = pressed->getComponentID();
    if (id == "cmb_FileMenu")
        ShowUndoMenuItems(); // the history may have changed without the editor (an import)
    const int index = Klavex::getParameterIndexFromID (id);
    if (index < 0)
        return;
    const auto& row = Klavex::Parameters[index];
    const float normalised = processor.getParameters()[index]->getValue();
    ShowBubbleForParameter (id, row.minValue + normalised * (row.maxValue - row.minValue));
}

bool KlavexAudioProcessorEditor::keyPressed (const juce::KeyPress&, juce::Component* origin)
{
    // Called before the dialog's own answer, which does not consume the key: it then goes on up
    // to this editor, with the dialog already closed.
    keyAnsweredByDialog = origin == dialog.get() && dialog->isVisible();
    return false;
}

bool KlavexAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const bool used = HandleKey (key);
    ShowNews();
    return used;
}

bool KlavexAudioProcessorEditor::HandleKey (const juce::KeyPress& key)
{
    if (pluginUI == nullptr)
        return false;
    if (key != juce::KeyPress (juce::KeyPress::escapeKey))
        return HandleUndoKey (key);
    if (aboutScreen != nullptr && aboutScreen->isVisible())
    {
        aboutScreen->Close();
        return true;
    }
    if (std::exchange (keyAnsweredByDialog, false) || dialog->isVisible() || (textEntry != nullptr && textEntry->isVisible()))
        return false;

    const auto page = pluginUI->tabs->getCurrentTabName();
    const char* const closeButton = page == "HELP"              ? "btn_Help_close"
                                    : page == "SETTINGS"        ? "btn_Settings_close"
                                    : page == "DEVICE SETTINGS" ? "btn_CloseAudioMidiSettingsPanel"
                                                                : nullptr;
    if (closeButton == nullptr)
        return false;
    HandleCommand (closeButton, 1.0);
    return true;
}

void KlavexAudioProcessorEditor::FillProgramLists()
{
    if (programList == nullptr)
        return;
    const auto programs = processor.getProgramManager()->GetProgramList();
    if (programs.isEmpty())
        return;
    programList->Hide();
    programList->clear();
    for (int i = 0; i < programs.size(); ++i)
        programList->addItem (programs[i].Name, i + 1, true,
                              programs[i].Favorite ? favouriteColour : juce::Colours::transparentBlack,
                              programs[i].Favorite);
    // The selection is shown again at the next tick, once the list has settled.
    processor.getEditorNews().ProgramChanged();
}

void KlavexAudioProcessorEditor::SetUpFavourites()
{
    if (programList == nullptr)
        return;
    programList->setMarkable (true, "Favourites only");
    programList->setShowMarkedOnly (processor.programListFavouritesOnly);
    programList->onMarkClicked = [this] (int itemId) { ToggleFavourite (itemId - 1); };
    programList->onMarkedOnlyChange = [this] (bool only) { processor.programListFavouritesOnly = only; };
}

void KlavexAudioProcessorEditor::ToggleFavourite (int index)
{
    auto* manager = processor.getProgramManager();
    const auto before = manager->GetProgramList();
    if (! juce::isPositiveAndBelow (index, before.size()))
        return;
    if (! manager->SetFavourite (index, ! before.getReference (index).Favorite))
    {
        ShowSaveError();
        return;
    }
    // The stars change in the open list, which stays open; a bank that another instance changed
    // meanwhile (other programs, other order) fills the list anew.
    const auto after = manager->GetProgramList();
    bool sameList = after.size() == programList->getNumItems();
    for (int i = 0; sameList && i < after.size(); ++i)
        sameList = after.getReference (i).Name == programList->getItem (i)->getText()
                   && programList->getItem (i)->getItemId() == i + 1;
    if (! sameList)
    {
        FillProgramLists();
        return;
    }
    for (int i = 0; i < after.size(); ++i)
    {
        const bool favourite = after.getReference (i).Favorite;
        programList->setItemMarked (i + 1, favourite, favourite ? favouriteColour : juce::Colours::transparentBlack);
    }
}

void KlavexAudioProcessorEditor::handleNoteOn (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    processor.QueueMidiFromEditor (juce::MidiMessage (0x90 | (channel - 1), note, (int) (velocity * 127.0f)));
}

void KlavexAudioProcessorEditor::handleNoteOff (juce::MidiKeyboardState*, int channel, int note, float velocity)
{
    processor.QueueMidiFromEditor (juce::MidiMessage (0x80 | (channel - 1), note, (int) (velocity * 127.0f)));
}

void KlavexAudioProcessorEditor::ShowAboutScreen()
{
    juce::Component* parent = pluginUI.get();
    if (processor.isMobileStandalone)
    {
        parent = this;
        while (parent->getParentComponent() != nullptr)
            parent = parent->getParentComponent();
    }

    aboutScreen = std::make_unique<QelAnimatedAboutScreen>();
    aboutScreen->setBounds (0, 0, parent->getWidth(), parent->getHeight());
    parent->addChildComponent (*aboutScreen);
    aboutScreen->text = QelAnimatedAboutScreen::MakeCreditsText();
    aboutScreen->toFront (true);
    juce::Desktop::getInstance().getAnimator().fadeIn (aboutScreen.get(), 250);
    startTimer (timerMilliseconds); // it moves from the first tick on
}
