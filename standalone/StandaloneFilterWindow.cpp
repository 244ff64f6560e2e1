/*
 * Runs the program's one window, which owns the plugin holder. The constructor builds the holder
 * first, then the content and then the position; the destructor undoes this in reverse. The
 * window's top-left corner is kept in the holder's settings under two keys. Keys that no child
 * component took are passed to the MainContentComponent, found by a dynamic_cast that yields null
 * while no content is set. Losing focus releases the notes of held letters, and showing the window
 * gives the editor the keyboard focus.
 */
#include "standalone/StandaloneFilterWindow.h"

#include "standalone/EditorSettingsPage.h"
#include "standalone/MainContentComponent.h"
#include "standalone/RepaintPacing.h"

namespace QelStandalone
{
namespace
{
// Only the top-left corner is stored. The size comes from the content each time the window opens.
const juce::Identifier windowXKey ("windowX");
const juce::Identifier windowYKey ("windowY");
} // namespace

StandaloneFilterWindow::StandaloneFilterWindow (const juce::String& title, juce::Colour backgroundColour,
                                                juce::PropertySet* settingsToUse, bool takeOwnershipOfSettings,
                                                const juce::String& preferredDefaultDeviceName,
                                                const juce::AudioDeviceManager::AudioDeviceSetup* preferredSetupOptions,
                                                const juce::Array<StandalonePluginHolder::PluginInOuts>& constrainToConfiguration,
                                                bool autoOpenMidiDevices)
    : DocumentWindow (title, backgroundColour, DocumentWindow::minimiseButton | DocumentWindow::closeButton)
{
    setTitleBarButtonsRequired (DocumentWindow::minimiseButton | DocumentWindow::closeButton, false);
    RepaintPacing::DrawRepaintsPromptly (*this);

    // The holder has to exist before anything below runs, because getAudioProcessor() dereferences
    // it.
    pluginHolder = std::make_unique<StandalonePluginHolder> (settingsToUse, takeOwnershipOfSettings,
                                                             preferredDefaultDeviceName, preferredSetupOptions,
                                                             constrainToConfiguration, autoOpenMidiDevices);

    // The editor's device settings page embeds the settings panel of this window's holder.
    EditorSettingsPage::Register();
    setContentOwned (new MainContentComponent (*this), true);
    // This runs after setContentOwned (..., true) has sized the window to its content, so
    // centreWithSize and the restored bounds use the content's width and height.
    restorePosition();

    // With no active editor, the window keeps DocumentWindow's default resizability.
    if (auto* editor = getAudioProcessor()->getActiveEditor())
        setResizable (editor->isResizable(), false);
}

StandaloneFilterWindow::~StandaloneFilterWindow()
{
    // The position is written while the holder, and with it the settings, still exists.
    if (auto* settings = pluginHolder->getSettings())
    {
        settings->setValue (windowXKey.toString(), getX());
        settings->setValue (windowYKey.toString(), getY());
    }

    // Order matters here: the player drops the processor first, then the content with the editor
    // goes, and only then does the holder delete the processor.
    pluginHolder->stopPlaying();
    clearContentComponent();
    pluginHolder = nullptr;
}

void StandaloneFilterWindow::restorePosition()
{
    if (auto* settings = pluginHolder->getSettings())
    {
        // A missing key reads back as positionNotSet (-100). If either coordinate is missing, the
        // window is centred instead.
        const int x = settings->getIntValue (windowXKey.toString(), positionNotSet);
        const int y = settings->getIntValue (windowYKey.toString(), positionNotSet);

        if (x != positionNotSet && y != positionNotSet)
        {
            // Keeps the restored bounds on a screen that exists now, for example when the monitor
            // it was left on is gone.
            setBoundsConstrained ({ x, y, getWidth(), getHeight() });
            return;
        }
    }

    centreWithSize (getWidth(), getHeight());
}

void StandaloneFilterWindow::closeButtonPressed()
{
    // The processor state is written into the settings before quitting, so the save in the app's
    // shutdown() includes it.
    pluginHolder->savePluginState();
    // A message box the editor shows (the failed-save error among them) is dismissed with the
    // window: nothing is left waiting for an answer while the program quits.
    juce::ModalComponentManager::getInstance()->cancelAllModalComponents();
    juce::JUCEApplicationBase::quit();
}

void StandaloneFilterWindow::resized()
{
    DocumentWindow::resized();
}

bool StandaloneFilterWindow::keyPressed (const juce::KeyPress& key)
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());
    return content != nullptr && content->KeyPressed (key);
}

bool StandaloneFilterWindow::keyStateChanged (bool)
{
    auto* content = dynamic_cast<MainContentComponent*> (getContentComponent());
    // The content gets a predicate so it can poll which key codes are still down. A key-up event
    // alone does not say which key was released.
    return content != nullptr && content->KeysChanged ([] (int keyCode) { return juce::KeyPress::isKeyCurrentlyDown (keyCode); });
}

void StandaloneFilterWindow::activeWindowStatusChanged()
{
    DocumentWindow::activeWindowStatusChanged();
    // Key-up events go to the newly active window, so notes of held letters are released here or
    // they would sound on.
    if (auto* content = dynamic_cast<MainContentComponent*> (getContentComponent()); content != nullptr && ! isActiveWindow())
        content->getComputerKeyboard().ReleaseAll();
}

void StandaloneFilterWindow::visibilityChanged()
{
    DocumentWindow::visibilityChanged();
    if (auto* content = dynamic_cast<MainContentComponent*> (getContentComponent()); content != nullptr && isShowing())
        if (auto* editor = content->getEditor())
            editor->grabKeyboardFocus();
}
} // namespace QelStandalone
