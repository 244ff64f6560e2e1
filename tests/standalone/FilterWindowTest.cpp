#include "StandaloneTestSupport.h"

#include "core/PluginProcessor.h"
#include "editor/PluginEditor.h"
#include "standalone/MainContentComponent.h"
#include "standalone/SettingsComponent.h"
#include "tests/editor/EditorTestSupport.h"
#include "ui/PluginUI.h"
#include "ui/MobileStyleTextEditor.h"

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
    EXPECT_TRUE (window->isResizable()); // by its frame, and by the editor's corner handle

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

// The window follows the editor's zoom, and the editor (2:1) the window's frame.
TEST (FilterWindow, TheWindowFollowsTheEditorsSize)
{
    TemporarySettings settings;
    auto window = MakeWindow (settings.file.get());
    auto* content = window->getContentComponent();
    auto* editor = dynamic_cast<KlavexAudioProcessorEditor*> (window->getAudioProcessor()->getActiveEditor());
    ASSERT_NE (editor, nullptr);

    editor->SetZoom (150);
    EXPECT_EQ (editor->getBounds(), juce::Rectangle<int> (0, 0, 1536, 768));
    EXPECT_EQ (content->getBounds().getWidth(), 1536);
    EXPECT_EQ (content->getBounds().getHeight(), 768);

    window->setSize (window->getWidth() + 300, window->getHeight() + 300);
    EXPECT_EQ (editor->getWidth(), 2 * editor->getHeight());
    EXPECT_GT (editor->getWidth(), 1536);
    EXPECT_EQ (content->getBounds().getWidth(), editor->getWidth());
    EXPECT_EQ (content->getBounds().getHeight(), editor->getHeight());
    EXPECT_EQ (editor->getZoomPercent(), juce::roundToInt (100.0f * (float) editor->getWidth() / 1024.0f));
    editor->SetZoom (100); // the next tests' windows open at 100 % again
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

namespace
{
// The processor's data folder in this test's home.
juce::File DataFolder() { return juce::File (KlavexAudioProcessor::DefaultSettingsFolder()); }

KlavexAudioProcessorEditor& EditorOf (StandaloneFilterWindow& window)
{
    auto* content = dynamic_cast<StandaloneFilterWindow::MainContentComponent*> (window.getContentComponent());
    return *dynamic_cast<KlavexAudioProcessorEditor*> (content->getEditor());
}

void RemoveKeptCopies()
{
    for (const auto& kept : DataFolder().findChildFiles (juce::File::findFilesAndDirectories, false, "*.corrupt"))
        kept.deleteRecursively();
}

// A press and release of the left button at a point of the window, through its peer as the system
// sends them (so a modal component can hold them back, as it does a user's clicks).
void ClickThroughThePeer (juce::Component& window, juce::Component& target)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    const auto at = window.getLocalPoint (&target, target.getLocalBounds().getCentre()).toFloat();
    const auto time = juce::Time::currentTimeMillis();
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys::leftButtonModifier,
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time);
    peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, juce::ModifierKeys(),
                            juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation, time + 80);
}

// A key as the system sends it: to the component that has the keyboard focus, or to the modal
// component when that one is blocked.
void TypeThroughThePeer (juce::Component& window, const juce::KeyPress& key)
{
    auto* peer = window.getPeer();
    ASSERT_NE (peer, nullptr);
    peer->handleKeyPress (key);
}
} // namespace

TEST (FilterWindow, WhatTheStartFoundWrongWithTheBankIsToldOnceWithWhereItIsKept)
{
    TemporarySettings settings;
    ASSERT_TRUE (DataFolder().createDirectory());
    RemoveKeptCopies();
    const auto bank = DataFolder().getChildFile ("Klavex.programs");
    const auto kept = [&] (const char* name) { return DataFolder().getChildFile (name); };
    struct Case
    {
        const char* name;
        std::function<bool()> make;
        juce::StringArray told;
        const char* keptAs; // empty: nothing moved
    };
    const Case cases[] = {
        { "a damaged bank", [&] { return bank.replaceWithText ("<Klavex><Program ID='0' Name='Cut off"); },
          { "could not be read", "factory bank was installed" }, "Klavex.programs.corrupt" },
        { "another damaged bank", [&] { return bank.replaceWithText ("<Klavex><Program ID='0' Name='Cut off too"); },
          { "could not be read", "factory bank was installed" }, "Klavex.programs (2).corrupt" },
        // Two things found: a paragraph each.
        { "a folder, and damaged global options",
          [&] { return bank.deleteFile() && bank.createDirectory().wasOk() && kept ("Klavex.globals").replaceWithText ("<"); },
          { "was a folder", "factory bank was installed", "the defaults are used.\n\nThe program bank" },
          "Klavex.programs (3).corrupt" },
        { "a bank without programs", [&] { return bank.replaceWithText ("<Klavex></Klavex>"); },
          { "holds no program", bank.getFullPathName() }, "" },
        { "a good bank", [&] { return bank.replaceWithText ("<Klavex><Program ID='0' Name='Fine'/></Klavex>"); },
          {}, "" },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        ASSERT_TRUE (c.make());
        const auto before = bank.isDirectory() ? juce::String() : bank.loadFileAsString();
        auto window = MakeWindow (settings.file.get());
        window->setVisible (true);
        auto& dialog = EditorOf (*window).getDialog();
        if (c.told.isEmpty())
        {
            EXPECT_FALSE (dialog.isVisible()) << dialog.getText();
            continue;
        }
        ASSERT_TRUE (dialog.isVisible());
        EXPECT_EQ (dialog.getTitle(), "PLEASE NOTE!");
        for (const auto& words : c.told)
        {
            EXPECT_TRUE (dialog.getText().contains (words)) << dialog.getText();
        }
        if (juce::String (c.keptAs).isNotEmpty())
        {
            EXPECT_TRUE (dialog.getText().contains ("\"" + kept (c.keptAs).getFullPathName() + "\"")) << dialog.getText();
            EXPECT_TRUE (kept (c.keptAs).isDirectory() || kept (c.keptAs).loadFileAsString() == before);
        }
        // The box takes the user's OK (a click where it shows), and says nothing more.
        ClickThroughThePeer (*window, dialog.getOkButton());
        EXPECT_FALSE (dialog.isVisible());
        EXPECT_TRUE (window->getAudioProcessor() != nullptr);
        auto* processor = dynamic_cast<KlavexAudioProcessor*> (window->getAudioProcessor());
        ASSERT_NE (processor, nullptr);
        EXPECT_TRUE (processor->TakeDataNotices().isEmpty()) << "told once";
    }
    RemoveKeptCopies();
    // The next test to start a processor in this folder gets the factory bank again.
    bank.deleteFile();
}

TEST (FilterWindow, TheCloseButtonWorksWhileTheSaveErrorIsShown)
{
    struct Window : StandaloneFilterWindow
    {
        using StandaloneFilterWindow::StandaloneFilterWindow;
        void closeButtonPressed() override { ++closeRequests; } // the program's own would quit the test
        int closeRequests = 0;
    };
    TemporarySettings settings;
    const auto bank = DataFolder().getChildFile ("Klavex.programs");
    bank.deleteFile(); // a first start: the factory bank, nothing to tell
    Window window ("Klavex", juce::Colours::black, settings.file.get(), false, juce::String(), nullptr, OutputOnly(), false);
    window.setVisible (true);
    auto& editor = EditorOf (window);
    ASSERT_FALSE (editor.getDialog().isVisible());

    // Another program's XML where the bank should be: saving fails and says so.
    ASSERT_TRUE (bank.replaceWithText ("<?xml version=\"1.0\"?><SomethingElse/>"));
    const juce::ScopeGuard removeIt { [&] { bank.deleteFile(); } };
    auto* write = editor.getPluginUI()->findShownWidget ("btn_Write");
    ASSERT_NE (write, nullptr);
    ClickThroughThePeer (window, *write);
    auto* entry = editor.getTextEntry();
    ASSERT_NE (entry, nullptr);
    ASSERT_TRUE (entry->isVisible());
    // The name field shows and takes the keys a moment after the entry opens.
    ASSERT_TRUE (EditorTest::PumpUntil ([&] { return entry->getEditor().hasKeyboardFocus (false); }));
    entry->getEditor().selectAll();
    for (auto character : juce::String ("Unsaved"))
        TypeThroughThePeer (window, juce::KeyPress (0, {}, character));
    EXPECT_EQ (entry->getEditor().getText(), "Unsaved");
    TypeThroughThePeer (window, juce::KeyPress (juce::KeyPress::returnKey));
    auto& dialog = editor.getDialog();
    ASSERT_TRUE (EditorTest::PumpUntil ([&] { return dialog.isVisible(); })); // Return is answered by a message
    ASSERT_EQ (dialog.getTitle(), "ERROR!");
    ASSERT_FALSE (entry->isVisible());

    // The box holds the interface: a click on the save button does not open the name entry.
    ClickThroughThePeer (window, *write);
    EXPECT_FALSE (editor.getTextEntry() != nullptr && editor.getTextEntry()->isVisible());
    EXPECT_EQ (window.closeRequests, 0);
    // But not the window around it.
    auto* close = window.getCloseButton();
    ASSERT_NE (close, nullptr);
    ClickThroughThePeer (window, *close);
    EXPECT_EQ (window.closeRequests, 1);
    EXPECT_TRUE (dialog.isVisible());
}
