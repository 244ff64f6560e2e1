#include "StandaloneTestSupport.h"

#include "standalone/MainContentComponent.h"
#include "standalone/SettingsComponent.h"

using QelStandalone::StandaloneFilterWindow;

namespace
{
std::unique_ptr<StandaloneFilterWindow> MakeWindow (juce::PropertySet* settings)
{
    return std::make_unique<StandaloneFilterWindow> ("Klavex", juce::Colours::black, settings, false,
                                                     juce::String(), nullptr, OutputOnly(), false);
}

// Within a few pixels: without a window manager the system may shift a new window slightly.
bool IsCentred (const juce::Component& window)
{
    const auto screenCentre = juce::Desktop::getInstance().getDisplays().getPrimaryDisplay()->userArea.getCentre();
    return window.getBounds().getCentre().getDistanceFrom (screenCentre) <= 5;
}
} // namespace

TEST (FilterWindow, ShowsTheEditorUnderATitleBarWithMinimiseAndCloseOnly)
{
    TemporarySettings settings;
    auto window = MakeWindow (settings.file.get());

    EXPECT_EQ (window->getName(), "Klavex");
    EXPECT_NE (window->getMinimiseButton(), nullptr);
    EXPECT_NE (window->getCloseButton(), nullptr);
    EXPECT_EQ (window->getMaximiseButton(), nullptr);

    auto* content = dynamic_cast<StandaloneFilterWindow::MainContentComponent*> (window->getContentComponent());
    ASSERT_NE (content, nullptr);
    auto* editor = content->getEditor();
    ASSERT_NE (editor, nullptr);
    EXPECT_EQ (editor, window->getAudioProcessor()->getActiveEditor());
    EXPECT_EQ (content->getBounds().getWidth(), editor->getWidth());
    EXPECT_EQ (content->getBounds().getHeight(), editor->getHeight());
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));
    EXPECT_FALSE (window->isResizable()); // the instrument's editor has a fixed size

    // Output only: no feedback loop is possible, so the muted-input strip never shows.
    EXPECT_FALSE (content->isNotificationShown());
    for (auto* child : content->getChildren())
    {
        if (dynamic_cast<StandaloneFilterWindow::MainContentComponent::NotificationArea*> (child) != nullptr)
        {
            EXPECT_FALSE (child->isVisible());
        }
    }
}

TEST (FilterWindow, PositionIsKeptAndMinusOneHundredCentres)
{
    struct Case
    {
        int savedX, savedY;
        bool centred;
    };
    const Case cases[] = { { 40, 60, false }, { -100, 60, true }, { 40, -100, true }, { -100, -100, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.savedX) + ", " + juce::String (c.savedY));
        TemporarySettings settings;
        settings.file->setValue ("windowX", c.savedX);
        settings.file->setValue ("windowY", c.savedY);

        auto window = MakeWindow (settings.file.get());
        if (c.centred)
        {
            EXPECT_TRUE (IsCentred (*window)) << window->getBounds().toString();
        }
        else
        {
            EXPECT_EQ (window->getPosition(), juce::Point<int> (c.savedX, c.savedY));
        }
    }
}

TEST (FilterWindow, ClosingStoresThePositionAndTheDeviceSetup)
{
    TemporarySettings settings;
    {
        auto window = MakeWindow (settings.file.get());
        window->setTopLeftPosition (123, 77);
    }
    EXPECT_EQ (settings.file->getIntValue ("windowX"), 123);
    EXPECT_EQ (settings.file->getIntValue ("windowY"), 77);
    EXPECT_TRUE (settings.file->containsKey ("audioSetup"));
    EXPECT_TRUE (settings.file->containsKey ("shouldMuteInput"));

    settings.reopen();
    auto reopened = MakeWindow (settings.file.get());
    EXPECT_EQ (reopened->getPosition(), juce::Point<int> (123, 77));
}
