/*
 * Checks the editor on the fixture's processor through its widgets, commands and dialogs. It
 * covers stored global options, published editor news, the program selector, storing, deleting,
 * renaming and restoring programs, the value bubble, and the changed-program mark. Most tests call
 * Start, act through Command, Enter or Press, and read back the processor, the program manager,
 * the bank file and the dialog. Changes made outside the editor reach the widgets only through the
 * processor's editor news, which the editor reads in ShowNews or at its timer. That is why several
 * tests call ShowNews or Pump before looking at the widgets.
 */
#include "tests/editor/EditorFixture.h"

#include "editor/EditorReadouts.h"

using EditorTest::EditorFixture;
using EditorTest::BankWithThreeFavourites;
using EditorTest::Pump;
using EditorTest::PumpUntil;

// Options stored by one processor must show in the settings tab of an editor on a later processor
// that uses the same data path.
TEST_F (EditorFixture, ShowsStoredGlobalOptions)
{
    {
        // The first processor lives only in this block, so it is gone before Start creates the
        // processor the editor uses.
        KlavexAudioProcessor first (data.Path());
        first.SetGlobalOption ("WahControl", "1");
        first.SetGlobalOption ("MidiChannel", "5");
        first.SetGlobalOption ("UsePitchBend", "0");
        first.SetGlobalOption ("OctaveShift", "-1");
    }
    Start();
    EXPECT_EQ (Widget<QelCustomComboBox> ("cmb_WahControl", "SETTINGS")->getSelectedId(), 2);
    EXPECT_EQ (Widget<QelCustomComboBox> ("cmb_WahControl", "SETTINGS")->getCurrentText(), "Pedal CC# 4");
    EXPECT_EQ (Widget<QelCustomComboBox> ("cmb_MidiChannel", "SETTINGS")->getSelectedId(), 5);
    EXPECT_EQ (Widget<QelCustomComboBox> ("cmb_OctaveShift", "SETTINGS")->getSelectedId(), 0);
    // GlobalTuning and UseAftertouch were not set above, so these lines check what the editor
    // shows for options left alone.
    EXPECT_EQ (Widget<QelCustomComboBox> ("cmb_GlobalTuning", "SETTINGS")->getSelectedId(), 11);
    EXPECT_FALSE (Widget<juce::Button> ("btn_UsePitchBend", "SETTINGS")->getToggleState());
    EXPECT_TRUE (Widget<juce::Button> ("btn_UseAftertouch", "SETTINGS")->getToggleState());
}

// Parameter values set without telling anyone reach the widgets only once their index is announced
// in the editor news and ShowNews runs. An index with no parameter is ignored.
TEST_F (EditorFixture, PublishedNewsSetsTheWidgets)
{
    Start();
    auto* volume = Widget<juce::Slider> ("sld_Volume", "MAIN");
    auto* ampType = Widget<QelCustomComboBox> ("cmb_AmpType", "MAIN");
    auto* wah = Widget<juce::Button> ("btn_WahSwitch", "MAIN");
    ASSERT_TRUE (volume != nullptr && ampType != nullptr && wah != nullptr);

    const auto set = [this] (const char* id, float v)
    {
        auto* p = processor->getParameters()[Klavex::getParameterIndexFromID (id)];
        p->setValue (v); // no listeners told: only the published news moves the widget
    };
    auto& news = processor->getEditorNews();
    editor->ShowNews(); // what starting left to show
    const auto index = [] (const char* id) { return Klavex::getParameterIndexFromID (id); };
    set ("sld_Volume", 0.3f);
    set ("cmb_AmpType", 0.75f);
    set ("btn_WahSwitch", 1.0f);
    news.ValueChanged (index ("sld_Volume"));
    news.ValueChanged (99); // no such parameter: nothing
    editor->ShowNews();
    EXPECT_NEAR (volume->getValue(), 0.3, 1e-6);
    EXPECT_NE (ampType->getSelectedId(), 4) << "not announced yet";

    news.ValueChanged (index ("cmb_AmpType"));
    news.ValueChanged (index ("btn_WahSwitch"));
    editor->ShowNews();
    // The amp type's value of 0.75 shows as item id 4.
    EXPECT_EQ (ampType->getSelectedId(), 4);
    EXPECT_TRUE (wah->getToggleState());

    // The end of a retuning closes its wait box at the timer's next look.
    editor->getDialog().Open (QelDialogWindow::wait, "PLEASE WAIT!", "", nullptr);
    news.RetuningEnded();
    EXPECT_TRUE (PumpUntil ([&] { return ! editor->getDialog().isVisible(); }));
}

// With a bank whose first three programs are favourites, each item's id is its bank index plus one
// and its text is the program's name. Only the first three items use the favourite colour.
TEST_F (EditorFixture, ProgramListShowsFavouritesInYellowWithIdsInBankOrder)
{
    ASSERT_TRUE (Bank().replaceWithText (BankWithThreeFavourites()));
    Start();
    const auto names = ProgramNames();
    ASSERT_EQ (Programs().getNumItems(), names.size());
    for (int i = 0; i < Programs().getNumItems(); ++i)
    {
        auto* item = Programs().getItem (i);
        EXPECT_EQ (item->getItemId(), i + 1);
        EXPECT_EQ (item->getText(), names[i]);
        const auto colour = item->findColour (juce::Label::textColourId);
        EXPECT_EQ (colour == juce::Colour (0xFFFDFB30), i < 3) << i;
    }
}

// Prev at the first program and Next at the last leave the current program where it is. An index
// past the bank's end, set straight on the program manager, shows Empty Program while the list
// keeps its selected id.
TEST_F (EditorFixture, PrevAndNextStopAtTheEndsAndAnIndexOutsideShowsEmptyProgram)
{
    Start();
    Command ("btn_Prev", 0.0);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    const int last = ProgramCount() - 1;
    // Selector ids are indices plus one, so last + 1 chooses the last program.
    Command ("cmb_SelectProgram", last + 1);
    Command ("btn_Next", 0.0);
    EXPECT_EQ (processor->getCurrentProgram(), last);
    // The selector follows at the editor's timer, so pumping lets it catch up.
    Pump (30);
    EXPECT_EQ (Programs().getSelectedId(), last + 1);
    EXPECT_EQ (Programs().getCurrentText(), ProgramNames()[last]);

    // Five past the end, set with no call that checks the range, then announced as a program
    // change.
    processor->getProgramManager()->currentIndex = last + 5;
    processor->getEditorNews().ProgramChanged();
    editor->ShowNews();
    EXPECT_EQ (Programs().getCurrentText(), "Empty Program");
    EXPECT_EQ (Programs().getSelectedId(), last + 1) << "the selection stays";
}

// Write opens a text entry on the editor's UI that proposes the current name, and confirming
// stores a new program under the entered name. An empty name stores nothing. A bank file holding
// other XML is left alone, and an error dialog opens.
TEST_F (EditorFixture, WriteStoresUnderTheEnteredNameAndAFailedSaveShowsAnError)
{
    Start();
    const int before = ProgramCount();
    Command ("btn_Write", 0.0);
    auto* entry = editor->getTextEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getParentComponent(), &UI());
    EXPECT_EQ (entry->getEditor().getText(), Programs().getCurrentText()) << "proposes the current name";

    entry->getEditor().setText ("");
    entry->ConfirmChange();
    EXPECT_EQ (ProgramCount(), before) << "an empty name stores nothing";

    Command ("btn_Write", 0.0);
    editor->getTextEntry()->getEditor().setText ("My Stab");
    editor->getTextEntry()->ConfirmChange();
    EXPECT_EQ (ProgramCount(), before + 1);
    EXPECT_EQ (ProgramNames()[processor->getCurrentProgram()], "My Stab");
    Pump (30);
    EXPECT_EQ (Programs().getCurrentText(), "My Stab");
    EXPECT_EQ (Programs().getNumItems(), before + 1);

    // Another program's XML where the bank should be: nothing is overwritten, the user is told.
    ASSERT_TRUE (Bank().replaceWithText ("<?xml version=\"1.0\"?><SomethingElse/>"));
    Command ("btn_Write", 0.0);
    editor->getTextEntry()->getEditor().setText ("Lost");
    editor->getTextEntry()->ConfirmChange();
    EXPECT_TRUE (editor->getDialog().isVisible());
    EXPECT_EQ (editor->getDialog().getTitle(), "ERROR!");
    EXPECT_EQ (editor->getDialog().getMode(), QelDialogWindow::error);
    // The foreign content is still in the file, so the write did not replace it.
    EXPECT_TRUE (Bank().loadFileAsString().contains ("SomethingElse"));
}

// Delete asks first: Escape keeps the program, while Return or the OK button removes it. Deleting
// the last remaining program leaves one program named DEFAULT PROGRAM.
TEST_F (EditorFixture, DeleteAsksAndOnlyOkDeletesDownToTheDefaultProgram)
{
    Start();
    Command ("cmb_SelectProgram", 2.0);
    const auto names = ProgramNames();

    // File menu item 2 deletes the current program after a question.
    Command ("cmb_FileMenu", 2.0);
    EXPECT_EQ (editor->getDialog().getTitle(), "DELETE PROGRAM?");
    EXPECT_EQ (editor->getDialog().getMode(), QelDialogWindow::question);
    editor->getDialog().keyPressed (juce::KeyPress (juce::KeyPress::escapeKey), &editor->getDialog());
    EXPECT_EQ (ProgramNames(), names);

    Command ("cmb_FileMenu", 2.0);
    editor->getDialog().keyPressed (juce::KeyPress (juce::KeyPress::returnKey), &editor->getDialog());
    EXPECT_EQ (ProgramCount(), names.size() - 1);
    EXPECT_FALSE (ProgramNames().contains (names[1]));
    EXPECT_EQ (Programs().getNumItems(), names.size() - 1);

    // Deletes from the front until one program remains: each round selects id 1, the first
    // program, and presses OK with the mouse.
    while (ProgramCount() > 1)
    {
        Command ("cmb_SelectProgram", 1.0);
        Command ("cmb_FileMenu", 2.0);
        editor->getDialog().getOkButton().mouseUp (EditorTest::MouseAt (editor->getDialog().getOkButton()));
    }
    // Deleting the only program also succeeds and puts the default program in its place, so the
    // list never goes empty.
    Command ("cmb_SelectProgram", 1.0);
    Command ("cmb_FileMenu", 2.0);
    editor->getDialog().getOkButton().mouseUp (EditorTest::MouseAt (editor->getDialog().getOkButton()));
    EXPECT_EQ (ProgramNames(), juce::StringArray ("DEFAULT PROGRAM"));
    EXPECT_EQ (Programs().getNumItems(), 1);
}

// Restore, file menu item 3, asks first. Cancel keeps the extra stored program, and OK brings back
// exactly the factory names with the first program selected.
TEST_F (EditorFixture, FactoryRestoreAsksThenReplacesTheBank)
{
    Start();
    const auto factory = ProgramNames();
    Command ("btn_Write", 0.0);
    editor->getTextEntry()->getEditor().setText ("Mine");
    editor->getTextEntry()->ConfirmChange();
    ASSERT_EQ (ProgramCount(), factory.size() + 1);

    Command ("cmb_FileMenu", 3.0);
    EXPECT_EQ (editor->getDialog().getTitle(), "RESTORE FACTORY BANK?");
    editor->getDialog().getCancelButton().mouseUp (EditorTest::MouseAt (editor->getDialog().getCancelButton()));
    EXPECT_EQ (ProgramCount(), factory.size() + 1);

    Command ("cmb_FileMenu", 3.0);
    editor->getDialog().getOkButton().mouseUp (EditorTest::MouseAt (editor->getDialog().getOkButton()));
    EXPECT_EQ (ProgramNames(), factory);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    EXPECT_EQ (Programs().getNumItems(), factory.size());
}

// The bubble appears when a slider is pressed or commanded, showing the value formatted for its
// control. Pressing a button or choosing from a list leaves it hidden.
TEST_F (EditorFixture, PressingAKnobShowsItsValueButNotForButtonsOrLists)
{
    Start();
    auto* knob = Widget<juce::Slider> ("sld_DelayTime", "MAIN");
    auto* prev = UI().getChildComponentByID ("btn_Prev", UI().tabs->getTabContentComponentByTabName ("MAIN"));
    auto* list = Widget<QelCustomComboBox> ("cmb_AmpType", "MAIN");
    ASSERT_TRUE (knob != nullptr && prev != nullptr && list != nullptr);

    // At the top of its range the delay time reads 500.0 ms.
    SetParameter (*processor, Klavex::getParameterIndexFromID ("sld_DelayTime"), 1.0f);
    // The event is made relative to the knob, so it reaches the editor's mouseDown the way a press
    // on that child would.
    editor->mouseDown (EditorTest::MouseAt (*knob).getEventRelativeTo (knob));
    EXPECT_EQ (editor->getBubbleText(), "500.0 ms");
    EXPECT_TRUE (editor->getBubble().isVisible());

    editor->getBubble().setVisible (false);
    editor->mouseDown (EditorTest::MouseAt (*prev));
    EXPECT_FALSE (editor->getBubble().isVisible());
    Command ("cmb_AmpType", 2.0);
    EXPECT_FALSE (editor->getBubble().isVisible());
    // 0.999 shows as 99%, so the percentage is not rounded up.
    Command ("sld_Volume", 0.999);
    EXPECT_TRUE (editor->getBubble().isVisible());
    EXPECT_EQ (editor->getBubbleText(), "99%");
}

// Load "Get up", store it as "My Funk 1", change a switch, then "+" with the factory "Sirius".
TEST_F (EditorFixture, SaveAsAnotherProgramsNameAsksFirstAndSelectsWhatItStored)
{
    Start();
    Command ("cmb_SelectProgram", 11.0);
    Enter ("btn_Write", 0.0, "My Funk 1");
    ASSERT_EQ (processor->getProgramName (processor->getCurrentProgram()), "My Funk 1");
    // Flips the switch whichever way it stands, so the sound differs from what was stored.
    Command ("btn_CD", Value ("btn_CD") > 0.5f ? 0.0 : 1.0);
    const auto bank = FileBytes (Bank());
    const int count = ProgramCount();

    // Sirius names another program in the bank, so Write asks before replacing it.
    Enter ("btn_Write", 0.0, "Sirius");
    EXPECT_TRUE (Dialog().isVisible());
    EXPECT_EQ (Dialog().getMode(), QelDialogWindow::question);
    EXPECT_EQ (Dialog().getTitle(), "REPLACE PROGRAM?");
    EXPECT_TRUE (Dialog().getText().contains ("\"Sirius\"")) << Dialog().getText();
    Press (juce::KeyPress::escapeKey);
    EXPECT_EQ (FileBytes (Bank()), bank) << "Cancel keeps the factory program";

    // Blanks around the name are trimmed before the comparison, so this is Sirius again and the
    // question comes back.
    Enter ("btn_Write", 0.0, "  Sirius ");
    ASSERT_EQ (Dialog().getTitle(), "REPLACE PROGRAM?");
    Press (juce::KeyPress::returnKey);
    EXPECT_EQ (ProgramCount(), count);
    // Replacing keeps the count and moves to the replaced program at index 1, which now holds the
    // changed sound.
    EXPECT_EQ (processor->getCurrentProgram(), 1) << "the replaced program is selected";
    EXPECT_FALSE (processor->getProgramManager()->IsProgramChanged (1)) << "and holds the sound";
    EXPECT_TRUE (processor->getProgramManager()->IsProgramChanged (count - 1)) << "\"My Funk 1\" kept its own";
    Pump (30);
    EXPECT_EQ (Programs().getCurrentText(), "Sirius");

    // The current program's own name overwrites it without a question.
    Command ("btn_CD", Value ("btn_CD") > 0.5f ? 0.0 : 1.0);
    // Sirius is now the current program, so writing under its name overwrites it with no question.
    Enter ("btn_Write", 0.0, "Sirius");
    EXPECT_FALSE (Dialog().isVisible());
    EXPECT_FALSE (processor->getProgramManager()->IsProgramChanged (1));

    // A name of blanks is refused with a message.
    const auto before = FileBytes (Bank());
    // A name of blanks trims to nothing and is refused before the bank is touched.
    Enter ("btn_Write", 0.0, "   ");
    EXPECT_TRUE (Dialog().isVisible());
    EXPECT_EQ (Dialog().getTitle(), "NO NAME!");
    EXPECT_EQ (FileBytes (Bank()), before);
}

// After a delete, the program that takes the deleted one's index is selected and loaded. Deleting
// the last program selects the new last one.
TEST_F (EditorFixture, AfterADeleteTheProgramInItsPlaceIsSelectedAndSounds)
{
    Start();
    const auto names = ProgramNames();
    Command ("cmb_SelectProgram", 2.0);
    // Selector id 2, index 1, holds Sirius, and the question quotes that name.
    Command ("cmb_FileMenu", 2.0);
    EXPECT_TRUE (Dialog().getText().contains ("\"Sirius\"")) << "the question names the program";
    Press (juce::KeyPress::returnKey);
    // The program that was at index 2 now sits at index 1 and is current.
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_FALSE (processor->getProgramManager()->IsProgramChanged (1)) << "the sound is the new current program's";
    Pump (30);
    EXPECT_EQ (Programs().getCurrentText(), names[2]);

    // The last program: the new last one takes over; Next stays, Prev and "+" act on it.
    const int last = ProgramCount();
    // last is the count after the first delete, so selector id last is the final program at index
    // last - 1. Once it is deleted, index last - 2 is the final one, with selector id last - 1.
    Command ("cmb_SelectProgram", last);
    Command ("cmb_FileMenu", 2.0);
    Press (juce::KeyPress::returnKey);
    ASSERT_EQ (processor->getCurrentProgram(), last - 2);
    EXPECT_FALSE (processor->getProgramManager()->IsProgramChanged (last - 2));
    Pump (30);
    EXPECT_EQ (Programs().getCurrentText(), names[names.size() - 2]);
    EXPECT_EQ (Programs().getSelectedId(), last - 1);
    // Next at the new end does not move, and Write proposes the current name, so both act on the
    // program that took over.
    Command ("btn_Next", 0.0);
    EXPECT_EQ (processor->getCurrentProgram(), last - 2);
    Command ("btn_Write", 0.0);
    EXPECT_EQ (editor->getTextEntry()->getEditor().getText(), names[names.size() - 2]);
    Command ("btn_Prev", 0.0);
    EXPECT_EQ (processor->getCurrentProgram(), last - 3);
}

// The selector appends an asterisk to the name while the sound differs from the stored program.
// The change can come from a command, the host, or a recall of the initialized program. The mark
// goes after storing, after returning to the stored value, or after choosing another program.
TEST_F (EditorFixture, TheSelectorMarksAChangedProgramUntilItIsStoredOrAnotherIsChosen)
{
    Start();
    const auto name = Programs().getCurrentText();
    const auto volume = (double) Value ("sld_Volume");
    // Changes from outside the editor show at its timer's next look.
    const auto shown = [this] { Pump (KlavexAudioProcessorEditor::restingTimerMilliseconds + 30); return Programs().getCurrentText(); };

    Command ("sld_Volume", 0.5);
    EXPECT_EQ (shown(), name + "*");
    Command ("btn_Write", 0.0);
    EXPECT_EQ (editor->getTextEntry()->getEditor().getText(), name) << "the name to store under has no mark";
    // Setting the volume back to its stored value clears the mark, so the mark follows a
    // comparison of the sound, not a flag raised by any edit.
    Command ("sld_Volume", volume);
    EXPECT_EQ (shown(), name) << "back to the stored sound";

    // A change from the host or a MIDI controller counts as well.
    auto* damper = processor->getParameters()[Klavex::getParameterIndexFromID ("sld_Damper")];
    // Moves the damper to the side it is not on, so its value surely changes.
    damper->setValueNotifyingHost (damper->getValue() > 0.5f ? 0.25f : 0.75f);
    EXPECT_EQ (shown(), name + "*");
    Enter ("btn_Write", 0.0, name);
    EXPECT_EQ (shown(), name) << "stored";

    Command ("sld_Volume", 0.5);
    ASSERT_EQ (shown(), name + "*");
    Command ("cmb_SelectProgram", 3.0);
    EXPECT_EQ (shown(), ProgramNames()[2]) << "another program chosen";
    // Recalling the initialized program changes the sound while the same program stays chosen,
    // which marks it again.
    processor->getProgramManager()->RecallInitializedProgram();
    EXPECT_EQ (shown(), ProgramNames()[2] + "*");
}

// File menu item 4 renames the current program in place, and the entry proposes its name. Blanks
// around the new name are trimmed. A name in use, or one of blanks, opens a dialog and changes
// nothing.
TEST_F (EditorFixture, RenameInTheFileMenuRenamesTheCurrentProgramToATrimmedUnusedName)
{
    Start();
    Command ("cmb_SelectProgram", 3.0);
    const auto names = ProgramNames();
    Command ("cmb_FileMenu", 4.0);
    auto* entry = editor->getTextEntry();
    ASSERT_NE (entry, nullptr);
    EXPECT_EQ (entry->getTitleLabel().getText(), "Rename Program as:");
    EXPECT_EQ (entry->getEditor().getText(), names[2]);

    entry->getEditor().setText ("  Far Out ");
    entry->ConfirmChange();
    auto renamed = names;
    renamed.set (2, "Far Out");
    EXPECT_EQ (ProgramNames(), renamed);
    EXPECT_EQ (processor->getCurrentProgram(), 2);
    EXPECT_FALSE (processor->getProgramManager()->IsProgramChanged (2));
    Pump (30);
    EXPECT_EQ (Programs().getCurrentText(), "Far Out");
    EXPECT_EQ (Programs().getItem (2)->getText(), "Far Out");

    struct Case { const char* name; const char* title; };
    // Each refused name leaves a message open, and Return closes it before the next round.
    for (const auto& c : { Case { "Sirius", "NAME IN USE!" }, Case { " ", "NO NAME!" } })
    {
        Enter ("cmb_FileMenu", 4.0, c.name);
        EXPECT_TRUE (Dialog().isVisible()) << c.name;
        EXPECT_EQ (Dialog().getTitle(), c.title);
        EXPECT_EQ (ProgramNames(), renamed);
        Press (juce::KeyPress::returnKey);
    }
}

// A retuning's end must not close a dialog that is not a wait box, here the delete question.
TEST_F (EditorFixture, TheEndOfARetuningClosesOnlyItsOwnWaitBox)
{
    Start();
    Command ("cmb_FileMenu", 2.0);
    processor->getEditorNews().RetuningEnded();
    Pump (150); // longer than the editor timer's interval at rest
    EXPECT_TRUE (Dialog().isVisible());
    EXPECT_EQ (Dialog().getTitle(), "DELETE PROGRAM?");
}
