#include "standalone/StandaloneFilterApp.h"

#include "standalone/SettingsFile.h"

#include <BinaryData.h>
#include <juce_gui_extra/juce_gui_extra.h>

namespace QelStandalone
{
StandaloneFilterApp::StandaloneFilterApp()
{
    // The splash stays up while initialise() builds the window, the processor and its engine.
    juce::SplashScreen* splash = nullptr;
    int splashSize = 0;
    if (const auto* splashData = BinaryData::getNamedResource ("Klavex_Splash_png", splashSize);
        splashData != nullptr && splashSize > 0)
    {
        const auto image = juce::ImageCache::getFromMemory (splashData, splashSize);
        if (image.isValid())
            splash = new juce::SplashScreen (getApplicationName(), image, false);
    }

    juce::PluginHostType::jucePlugInClientCurrentWrapperType = juce::AudioProcessor::wrapperType_Standalone;

    appProperties.setStorageParameters (SettingsFile::MakeOptions (getApplicationName()));
    juce::Desktop::setScreenSaverEnabled (false);

    if (splash != nullptr)
        splash->deleteAfterDelay (juce::RelativeTime::seconds (0.5), false);
}

void StandaloneFilterApp::initialise (const juce::String&)
{
    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    const auto background = juce::LookAndFeel::getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId);

    // A damaged file is kept aside; the bank and the global options live in other files.
    SettingsFile::SetAsideIfUnreadable (
        SettingsFile::MakeOptions (getApplicationName()).getDefaultFile());

    return new StandaloneFilterWindow (getApplicationName(), background, appProperties.getUserSettings(), false,
                                       {}, nullptr, { StandalonePluginHolder::PluginInOuts { 0, 2 } }, false);
}

void StandaloneFilterApp::shutdown()
{
    mainWindow = nullptr;
    appProperties.saveIfNeeded();
}

void StandaloneFilterApp::systemRequestedQuit()
{
    if (mainWindow != nullptr)
        mainWindow->getPluginHolder()->savePluginState();

    if (juce::ModalComponentManager::getInstance()->cancelAllModalComponents())
    {
        juce::Timer::callAfterDelay (100, []
        {
            if (auto* app = juce::JUCEApplicationBase::getInstance())
                app->systemRequestedQuit();
        });
        return;
    }

    quit();
}
} // namespace QelStandalone
