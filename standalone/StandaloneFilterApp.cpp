#include "standalone/StandaloneFilterApp.h"

#include "standalone/QuitSignals.h"
#include "standalone/RepaintPacing.h"
#include "standalone/SettingsFile.h"
#include "standalone/StartupGuard.h"

#include <BinaryData.h>
#include <juce_gui_extra/juce_gui_extra.h>

#include <cstdio>

namespace QelStandalone
{
StandaloneFilterApp::StandaloneFilterApp()
{
    // Before the first window (the splash): the framework's redraw timers tick a few times a
    // second, and the main window draws its repaints when they are asked for.
    RepaintPacing::SlowTheRedrawTimer();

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

    juce::Desktop::setScreenSaverEnabled (false);

    if (splash != nullptr)
        splash->deleteAfterDelay (juce::RelativeTime::seconds (0.5), false);
}

void StandaloneFilterApp::initialise (const juce::String&)
{
    // A logout, a shutdown or Ctrl-C quits as the close button does. Signals that come while
    // the window is being built are answered once the message loop runs.
    QuitSignals::Install ([this] { systemRequestedQuit(); });

    mainWindow.reset (createWindow());
    mainWindow->setVisible (true);
    juce::Timer::callAfterDelay (StartupGuard::finishedAfterMilliseconds, [] { StartupGuard::Finish(); });
}

StandaloneFilterWindow* StandaloneFilterApp::createWindow()
{
    const auto background = juce::LookAndFeel::getDefaultLookAndFeel()
                                .findColour (juce::ResizableWindow::backgroundColourId);

    // A damaged file is kept aside; the bank and the global options live in other files. So is
    // the file of a start that crashed before it was over: whatever in it crashed the program
    // would crash it again.
    const auto options = SettingsFile::MakeOptions (getApplicationName());
    const auto settingsFile = options.getDefaultFile();
    if (StartupGuard::Begin (settingsFile.getSiblingFile (getApplicationName() + ".starting")))
        if (const auto kept = SettingsFile::SetAside (settingsFile); kept != juce::File())
            std::fprintf (stderr, "Klavex: the last start ended before it was over; its settings were kept as %s\n",
                          kept.getFullPathName().toRawUTF8());
    SettingsFile::SetAsideIfUnreadable (settingsFile);
    settings = SettingsFile::Open (options);

    return new StandaloneFilterWindow (getApplicationName(), background, settings.get(), false,
                                       {}, nullptr, { StandalonePluginHolder::PluginInOuts { 0, 2 } }, false);
}

void StandaloneFilterApp::shutdown()
{
    QuitSignals::Remove();
    mainWindow = nullptr;
    if (settings != nullptr)
        settings->saveIfNeeded();
    StartupGuard::Finish();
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
