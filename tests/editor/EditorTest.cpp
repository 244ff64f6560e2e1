/*
 * Runs the whole editor through EditorFixture: the size and page it opens with, commands sent by
 * widget id, the logo and the about screen, the timer's pace, the manual browser with its search,
 * the escape key, and a second thread rendering while editors come and go. Command(id, value) acts
 * as a control would; the tests then read the processor, the stored options (as text) or the
 * current page. Audio is rendered by RunBlock on the test thread, so engine state is read only
 * after the block that picks up a change.
 */
#include "tests/editor/EditorFixture.h"

#include "editor/EditorReadouts.h"

using EditorTest::EditorFixture;
using EditorTest::Pump;
using EditorTest::PumpUntil;

TEST_F (EditorFixture, OpensAt1024x512OnTheMainPageWithTheVersionAndTheLogo)
{
    // Each fixture test calls Start() first; only after it do editor, processor and UI() exist.
    Start();
    EXPECT_EQ (editor->getWidth(), 1024);
    EXPECT_EQ (editor->getHeight(), 512);
    // A tab bar depth of 0 hides the tabs, so pages change only through commands; tab 0 is the
    // main page.
    EXPECT_EQ (UI().tabs->getTabBarDepth(), 0);
    EXPECT_EQ (UI().tabs->getCurrentTabIndex(), 0);
    EXPECT_EQ (Page(), "MAIN");
    EXPECT_EQ (UI().getBounds(), juce::Rectangle<int> (0, 0, 1024, 512));

    auto* version = Widget<juce::Label> ("lbl_VersionInfo", "HELP");
    ASSERT_NE (version, nullptr);
    EXPECT_EQ (version->getText(), "v.1.0.0");

    // The logo sits at 862 + 150 = 1012, which leaves 12 pixels to the right edge. It belongs to
    // the main page, while the dialog and the bubble are children of the UI root so they can cover
    // any page.
    EXPECT_EQ (editor->getLogo().getBounds(), juce::Rectangle<int> (862, 15, 150, 50));
    EXPECT_EQ (editor->getLogo().getParentComponent(), UI().tabs->getTabContentComponent (0));
    EXPECT_FALSE (editor->getDialog().isVisible());
    EXPECT_EQ (editor->getDialog().getParentComponent(), &UI());
    EXPECT_EQ (editor->getBubble().getParentComponent(), &UI());
}

// The main page covers the editor edge to edge: its background picture is drawn unshifted, up to
// the last column and row (a host window shows the editor at exactly its size).
TEST_F (EditorFixture, TheMainPageFillsTheEditorToItsLastPixel)
{
    Start();
    auto* page = UI().tabs->getTabContentComponent (0);
    ASSERT_NE (page, nullptr);
    // getLocalArea maps the page's bounds into editor coordinates; equality means the page has no
    // offset and no inset.
    EXPECT_EQ (editor->getLocalArea (page, page->getLocalBounds()), editor->getLocalBounds());

    const auto background = QelResources::loadImage (UI().resources, "background.png");
    // The sizes must match first, or the pixel comparisons below would compare different places.
    ASSERT_EQ (background.getBounds(), editor->getLocalBounds());
    // The snapshot is taken at scale 1.0, so one snapshot pixel is one background pixel. The
    // 18-pixel handle starts at column 1006 and row 494, so (1005, 511) and (1023, 493) are the
    // nearest pixels outside it.
    const auto drawn = editor->createComponentSnapshot (editor->getLocalBounds(), false, 1.0f);
    // Widget-free places: the left edge, the bottom edge and the bottom-right corner next to the
    // resizing handle (18 x 18 pixels in the corner itself).
    for (const auto& [x, y] : { std::pair { 0, 200 }, { 1, 200 }, { 300, 511 }, { 1005, 511 }, { 1023, 493 }, { 1023, 150 } })
        EXPECT_EQ (drawn.getPixelAt (x, y).getARGB(), background.getPixelAt (x, y).getARGB()) << "at " << x << ", " << y;
}

TEST_F (EditorFixture, CommandsActOnTheProcessorTheOptionsAndThePages)
{
    struct Case
    {
        const char* id;
        double value;
        std::function<void (EditorFixture&)> check;
    };
    // page and option build check lambdas that capture string literals, which live for the whole
    // program.
    const auto page = [] (const char* name) { return [name] (EditorFixture& f) { EXPECT_EQ (f.Page(), name); }; };
    const auto option = [] (const char* key, const char* text)
    {
        return [key, text] (EditorFixture& f) { EXPECT_EQ (f.Option (key), text); };
    };
    // The rows run in order on one editor, so the program rows depend on each other: list item 3
    // selects program 2 (lists count from 1), then Next gives 3 and Prev gives 2 again. List items
    // also shift to options stored from 0: WahControl 2 gives "1" and OctaveShift 1 gives "0".
    // AmpType item 3 is stored as the normalised value 0.5. File menu item 10 opens the manual and
    // item 11 the about screen. An unknown id leaves the main page as it was.
    const Case cases[] = {
        { "btn_Settings", 0.0, page ("SETTINGS") },
        { "btn_Settings_close", 0.0, page ("MAIN") },
        { "btn_Help", 0.0, page ("HELP") },
        { "btn_Help_close", 0.0, page ("MAIN") },
        { "cmb_FileMenu", 10.0, page ("HELP") },
        { "btn_CloseAudioMidiSettingsPanel", 0.0, page ("MAIN") },
        { "cmb_MidiChannel", 5.0, option ("MidiChannel", "5") },
        { "cmb_MidiChannel", 17.0, option ("MidiChannel", "17") },
        { "cmb_WahControl", 2.0, option ("WahControl", "1") },
        { "cmb_OctaveShift", 1.0, option ("OctaveShift", "0") },
        { "btn_ReceiveMidiPC", 0.0, option ("ReceiveMidiPC", "0") },
        { "btn_UseAftertouch", 0.0, option ("UseAftertouch", "0") },
        { "btn_UsePitchBend", 1.0, option ("UsePitchBend", "1") },
        { "sld_Volume", 0.25, [] (auto& f) { EXPECT_FLOAT_EQ (f.Value ("sld_Volume"), 0.25f); } },
        { "cmb_AmpType", 3.0, [] (auto& f) { EXPECT_FLOAT_EQ (f.Value ("cmb_AmpType"), 0.5f); } },
        { "btn_WahSwitch", 1.0, [] (auto& f) { EXPECT_FLOAT_EQ (f.Value ("btn_WahSwitch"), 1.0f); } },
        { "cmb_SelectProgram", 3.0, [] (auto& f) { EXPECT_EQ (f.processor->getCurrentProgram(), 2); } },
        { "btn_Next", 0.0, [] (auto& f) { EXPECT_EQ (f.processor->getCurrentProgram(), 3); } },
        { "btn_Prev", 0.0, [] (auto& f) { EXPECT_EQ (f.processor->getCurrentProgram(), 2); } },
        { "cmb_FileMenu", 11.0, [] (auto& f) {
              ASSERT_NE (f.editor->getAboutScreen(), nullptr);
              EXPECT_EQ (f.editor->getAboutScreen()->getParentComponent(), f.editor->getPluginUI());
              EXPECT_TRUE (f.editor->getAboutScreen()->isVisible());
          } },
        { "cmb_FileMenu", 4.0, [] (auto& f) { EXPECT_FALSE (f.editor->getDialog().isVisible()); } },
        { "no_SuchWidget", 1.0, page ("MAIN") },
    };
    Start();
    for (const auto& c : cases)
    {
        // SCOPED_TRACE tags every failure inside this loop iteration with the row's id and value.
        SCOPED_TRACE (juce::String (c.id) + " = " + juce::String (c.value));
        Command (c.id, c.value);
        c.check (*this);
    }
}

TEST_F (EditorFixture, CowbellAndSwitchedOffResponsesReachTheEngineAtTheNextBlock)
{
    Start();
    juce::MidiBuffer bend;
    // 16383 is the largest pitch wheel value, so the engine's bend must become nonzero.
    bend.addEvent (juce::MidiMessage::pitchWheel (1, 16383), 0);
    RunBlock (*processor, 32, bend);
    ASSERT_NE (processor->getEngine()->Impl().pitchBend, 0.0f);

    // The cowbell fires on a button value of 0.0, and the pitch bend switch is turned off. Neither
    // takes effect until the next block is processed.
    Command ("btn_Cowbell", 0.0);
    Command ("btn_UsePitchBend", 0.0);
    RunBlock (*processor, 32);
    // After the block, the cowbell voice plays note 1 and the bend held over from the earlier
    // block is cleared.
    EXPECT_EQ (processor->getEngine()->Impl().sampler.Voice (CEasySamplePlayer::kCowbellVoice).playingNote, 1);
    EXPECT_EQ (processor->getEngine()->Impl().pitchBend, 0.0f);
    EXPECT_EQ (Option ("UsePitchBend"), "0");
}

TEST_F (EditorFixture, AGlobalTuningChangeWaitsUntilTheRetuneIsDone)
{
    Start();
    // The retune starts behind a wait box. The option is written only once the box is shown, which
    // is why it still reads "unset" just after the command.
    Command ("cmb_GlobalTuning", 15.0);
    auto& dialog = editor->getDialog();
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "PLEASE WAIT!");
    EXPECT_EQ (dialog.getMode(), QelDialogWindow::wait);
    EXPECT_EQ (Option ("GlobalTuning"), "unset") << "the option is set once the box is up";
    // The budget is 60 seconds because the retune can take long; PumpUntil keeps the message loop
    // running meanwhile.
    EXPECT_TRUE (PumpUntil ([&] { return ! dialog.isVisible(); }, 60000));
    EXPECT_EQ (Option ("GlobalTuning"), "15");
    EXPECT_FLOAT_EQ (processor->getGlobalTuning(), 444.0f);
}

TEST_F (EditorFixture, TheLogoOpensTheAboutScreenAndAClickFadesItOut)
{
    Start();
    // mouseUp is called directly with a synthetic left click; the logo opens the about screen on
    // release.
    editor->getLogo().mouseUp (EditorTest::MouseAt (editor->getLogo()));
    auto* first = editor->getAboutScreen();
    ASSERT_NE (first, nullptr);
    EXPECT_TRUE (first->isVisible());
    EXPECT_EQ (first->getBounds(), UI().getLocalBounds());
    EXPECT_TRUE (first->text.contains ("Version: 1.0.0 - build date: "));

    // Each editor timer tick advances the about screen's text by one tick.
    editor->timerCallback();
    EXPECT_EQ (first->getTextTicks(), 1);
    // A mouse press hides the screen but keeps the object, which the timer goes on ticking.
    first->mouseDown (EditorTest::MouseAt (*first));
    EXPECT_FALSE (first->isVisible());
    editor->timerCallback();
    EXPECT_EQ (first->getTextTicks(), 2) << "closed but kept, still ticking";

    editor->getLogo().mouseUp (EditorTest::MouseAt (editor->getLogo()));
    // Clicking the logo again creates a fresh screen whose ticks start from 0.
    EXPECT_EQ (editor->getAboutScreen()->getTextTicks(), 0) << "a new screen shows its box again";
}

// A five-note chord at full velocity, then eight blocks for the level meter to rise.
static void PlayLoudChord (KlavexAudioProcessor& processor)
{
    juce::MidiBuffer chord;
    for (int note : { 48, 55, 60, 64, 67 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, (juce::uint8) 127), 0);
    // All five notes start at sample 0 of the first block. Eight more blocks of 512 samples (4608
    // samples in all) give the meter time to rise.
    RunBlock (processor, 512, chord);
    for (int i = 0; i < 8; ++i)
        RunBlock (processor, 512);
}

TEST_F (EditorFixture, TheLogoFollowsTheOutputLevel)
{
    Start();
    // A timer tick before any sound leaves the grey floor colour and no spin.
    editor->timerCallback();
    EXPECT_EQ (editor->getLogo().colour.getARGB(), 0xFF595959u);
    EXPECT_EQ (editor->getLogo().spinStep, 0.0f);

    PlayLoudChord (*processor);
    editor->timerCallback();
    EXPECT_GT (editor->getLogo().spinStep, 0.0f);
    // The logo's colour equals the helper's colour for the processor's current level, so the tick
    // uses GetOutputLevel directly.
    EXPECT_EQ (editor->getLogo().colour, Klavex::LogoColourForLevel (processor->GetOutputLevel()));
}

TEST (EditorConcurrency, OpeningAndClosingWhileAnotherThreadRendersIsClean)
{
    TempDataFolder data;
    KlavexAudioProcessor processor (data.Path());
    processor.prepareToPlay (44100, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    // The audio thread renders into its own buffers until running is cleared. On every eighth
    // block it adds a note on: n is tested before it is incremented and used after, so the first
    // note is 48 + 1 = 49, and notes stay within 48 to 71.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        int n = 0;
        while (running)
        {
            midi.clear();
            if (n++ % 8 == 0)
                midi.addEvent (juce::MidiMessage::noteOn (1, 48 + n % 24, (juce::uint8) 100), 0);
            processor.processBlock (buffer, midi);
            ++blocks;
        }
    });

    // A hundred editors are created and destroyed on this thread while the other thread renders.
    for (int i = 0; i < 100; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        auto& e = dynamic_cast<KlavexAudioProcessorEditor&> (*editor);
        // The volume goes up by 0.004 per editor, ending at 0.5 + 0.004 * 99 = 0.896. The about
        // screen opens on every tenth editor, ten times in all.
        e.HandleCommand ("sld_Volume", 0.5 + 0.004 * i);
        e.HandleCommand ("btn_Cowbell", 0.0);
        e.timerCallback();
        if (i % 10 == 0)
            e.ShowAboutScreen();
        // One millisecond of pumping lets the editor's asynchronous messages run before it is
        // destroyed.
        Pump (1);
    }
    Pump (50);
    // The flag is cleared and the thread joined before the processor leaves scope.
    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 0);
    // The volume equals the last command's value, so no command was lost or overwritten while the
    // other thread rendered.
    EXPECT_FLOAT_EQ (processor.getParameters()[Klavex::getParameterIndexFromID ("sld_Volume")]->getValue(), 0.5f + 0.004f * 99);
}

TEST_F (EditorFixture, ManualLinksBackSearchAndNext)
{
    Start();
    auto& browser = editor->getBrowser();
    ASSERT_NE (browser.view.getComponent(), nullptr);
    ASSERT_EQ (browser.history.size(), 1);
    EXPECT_EQ (browser.history[0].page, "help.htm");

    // Going back from the first page leaves the history unchanged.
    Command ("btn_Help_back", 0.0);
    EXPECT_EQ (browser.history.size(), 1) << "the first page has no predecessor";

    // Every followed link adds an entry, even a return to help.htm, which gives three entries. Of
    // the three back commands, the third finds only the first page and does nothing.
    browser.view->onLinkClicked ("help_eula.htm");
    browser.view->onLinkClicked ("help.htm");
    EXPECT_EQ (browser.history.size(), 3);
    Command ("btn_Help_back", 0.0);
    Command ("btn_Help_back", 0.0);
    Command ("btn_Help_back", 0.0);
    EXPECT_EQ (browser.history.size(), 1);

    // A page of known text, searched through the commands.
    browser.view->Reset (true);
    // The view is cleared and filled with known text, so the hits of the search are known.
    browser.view->appendHtml ("A clavinet page: the clavinet has sixty keys.");
    Command ("btn_Help_search", 0.0);
    auto* entry = editor->getTextEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getParentComponent(), &UI());
    EXPECT_EQ (entry->getTitleLabel().getText(), "Search in this page: ");
    entry->getEditor().setText ("clavinet");
    // ConfirmChange acts as the user confirming the entry; the search highlights the first hit.
    entry->ConfirmChange();
    EXPECT_EQ (browser.getLastSearchText(), "clavinet");
    auto& text = browser.view->getTextEditor();
    const auto first = text.getHighlightedRegion();
    EXPECT_EQ (text.getHighlightedText(), "clavinet");

    Command ("btn_Help_next", 0.0);
    EXPECT_EQ (text.getHighlightedText(), "clavinet");
    // Next moves the highlight to a later hit of the same word.
    EXPECT_GT (text.getHighlightedRegion().getStart(), first.getStart()) << "the next hit";

    Command ("btn_Help_search", 0.0);
    // The search box opens again with the last search text filled in.
    EXPECT_EQ (editor->getTextEntry()->getEditor().getText(), "clavinet") << "proposes the last search";
}

TEST_F (EditorFixture, SearchingForAWordThatIsNotInThePageSaysSo)
{
    Start();
    auto& browser = editor->getBrowser();
    ASSERT_NE (browser.view.getComponent(), nullptr);
    auto& dialog = editor->getDialog();
    const auto search = [this] (const char* text)
    {
        Command ("btn_Help_search", 0.0);
        editor->getTextEntry()->getEditor().setText (text);
        editor->getTextEntry()->ConfirmChange();
    };

    search ("clavinet");
    EXPECT_FALSE (dialog.isVisible()) << "a word of the page is highlighted, nothing said";
    // The default manual page contains the word. The comparison is in lower case because the hit
    // may differ in case.
    EXPECT_EQ (browser.view->getTextEditor().getHighlightedText().toLowerCase(), "clavinet");

    search ("xylophone");
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getMode(), (int) QelDialogWindow::timedMessage);
    EXPECT_EQ (dialog.getTitle(), "NOT FOUND");
    EXPECT_EQ (dialog.getText(), "\"xylophone\" is not in this page.");
    dialog.Close();
    // Close starts a fade; the pump waits out the fade plus 100 ms before checking that the box is
    // gone.
    Pump (QelDialogWindow::fadeMilliseconds + 100);
    ASSERT_FALSE (dialog.isVisible());

    // Next repeats the last, missing word and therefore shows NOT FOUND again.
    Command ("btn_Help_next", 0.0); // the same missing word again
    EXPECT_TRUE (dialog.isVisible());
    EXPECT_EQ (dialog.getTitle(), "NOT FOUND");
}

// Escape closes what covers the main page as its close button would: the manual, the settings
// pages, the about screen; on the main page it is left to others.
TEST_F (EditorFixture, EscapeClosesTheManualTheSettingsPagesAndTheAboutScreen)
{
    Start();
    const juce::KeyPress escape (juce::KeyPress::escapeKey);
    for (const auto& [button, page] : { std::pair { "btn_Help", "HELP" }, { "btn_Settings", "SETTINGS" } })
    {
        Command (button, 1.0);
        ASSERT_EQ (Page(), page);
        // keyPressed returns true when the key was used; false leaves the key to the host or other
        // components.
        EXPECT_TRUE (editor->keyPressed (escape)) << page;
        EXPECT_EQ (Page(), "MAIN") << page;
    }
    EXPECT_FALSE (editor->keyPressed (escape)) << "nothing to close on the main page";
    EXPECT_FALSE (editor->keyPressed (juce::KeyPress ('a')));

    editor->ShowAboutScreen();
    EXPECT_TRUE (editor->keyPressed (escape));
    EXPECT_FALSE (editor->getAboutScreen()->isVisible());
}

// At rest (nothing heard, no about screen) the editor's timer only looks for news and sound, ten
// times a second; while the instrument sounds or the about screen is up it ticks 30 times a
// second. Its own resting tick finds the first sound after a rest.
TEST_F (EditorFixture, TheTimerSlowsWhileNothingMovesAndTheFirstSoundSpeedsItUp)
{
    Start();
    // interval reads 0 when the timer is stopped, so a stopped timer is told apart from either
    // pace.
    const auto interval = [this] { return editor->isTimerRunning() ? editor->getTimerInterval() : 0; };
    constexpr int moving = KlavexAudioProcessorEditor::timerMilliseconds;
    constexpr int resting = KlavexAudioProcessorEditor::restingTimerMilliseconds;
    editor->timerCallback();
    EXPECT_EQ (interval(), resting);

    // Showing the about screen switches to the fast pace at once, without waiting for a tick.
    editor->ShowAboutScreen();
    EXPECT_EQ (interval(), moving);
    editor->timerCallback();
    EXPECT_EQ (interval(), moving);
    editor->getAboutScreen()->Close();
    editor->timerCallback();
    EXPECT_EQ (interval(), resting);

    // Sound after the rest: the resting timer finds it by itself.
    PlayLoudChord (*processor);
    EXPECT_GT (processor->GetOutputLevel(), KlavexAudioProcessor::inaudibleLevel);
    // The test waits up to 3 seconds in 20 ms slices; the resting timer has to notice the sound on
    // its own.
    for (int waited = 0; waited < 3000 && interval() != moving; waited += 20)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    EXPECT_EQ (interval(), moving) << "the first sound after a rest did not speed up the editor's timer";

    // Released, the chord dies away; the meter goes on falling above zero long after nothing is
    // heard any more. Below audibility the timer slows down again.
    juce::MidiBuffer release;
    for (int note : { 48, 55, 60, 64, 67 })
        release.addEvent (juce::MidiMessage::noteOff (1, note), 0);
    RunBlock (*processor, 512, release);
    // Up to 3000 blocks of 512 samples are rendered until the level falls below inaudibleLevel.
    for (int block = 0; block < 3000 && processor->GetOutputLevel() >= KlavexAudioProcessor::inaudibleLevel; ++block)
        RunBlock (*processor, 512);
    ASSERT_LT (processor->GetOutputLevel(), KlavexAudioProcessor::inaudibleLevel);
    // The meter is below inaudibleLevel but still above zero, so the pace depends on
    // inaudibleLevel, not on zero.
    EXPECT_GT (processor->GetOutputLevel(), 0.0f) << "the meter has not reached zero yet";
    editor->timerCallback();
    EXPECT_EQ (interval(), resting);
    // 300 ms covers about three resting ticks, none of which may speed the timer up.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
    EXPECT_EQ (interval(), resting) << "sped up though nothing is heard";
}
