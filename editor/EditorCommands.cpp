/*
 * The editor's command layer. It shows what the processor reports: changed values, a new program,
 * or the end of a retuning. It also turns widget events from the UI into processor calls.
 * HandleCommand offers each widget id to the page, help, global option and program handlers in
 * turn, then tries the file menu, zoom, compare and parameter paths. SetParameterFromWidget and
 * HandleGesture share the per-parameter openGestures counters, so a drag becomes one host gesture
 * and one undo step while a click makes its own. Program saves, renames and deletions confirm
 * through the dialog, refill the program lists and refresh the undo menu labels.
 */
#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "editor/EditorReadouts.h"
#include "programs/ProgramManager.h"
#include "ui/MobileStyleTextEditor.h"
#include "ui/PluginUI.h"
#include "ui/QelCustomComboBox.h"

#include <utility>

namespace
{
const juce::Colour entryBackground { 0xF02A2A2A };

// Option values are stored as the number's decimal text ("1", "0", "17").
juce::String OptionText (double value)
{
    // A value that survives the round trip through int64 unchanged is whole and is written as
    // integer text, so 17.0 becomes "17". Any other value falls back to juce::String's double
    // conversion.
    const auto whole = static_cast<juce::int64> (value);
    return static_cast<double> (whole) == value ? juce::String (whole) : juce::String (value);
}

// These are the file menu's item ids, matched here and in ShowUndoMenuItems and
// OfferKeyboardToggle. None is 0, the id OfferKeyboardToggle gives its separator.
enum FileMenuItem
{
    initializeProgram = 1,
    deleteProgram = 2,
    reloadFactoryBank = 3,
    renameProgram = 4,
    usersManual = 10,
    aboutKlavex = 11,
    toggleKeyboard = 20, // the standalone program's only
    undoEdit = 30,
    redoEdit = 31,
    exportProgram = 40,
    importPrograms = 41,
    exportBank = 42,
    importBank = 43,
    zoomChoices = 50
};
} // namespace

//============================================================================== processor -> editor

double KlavexAudioProcessorEditor::WidgetValueOfParameter (int index) const
{
    // Maps the normalised 0..1 value onto the row's plain range. Combo boxes number their items
    // from 1, so "cmb" rows get one added. On a 0..4 row, 0.5 gives 2, shown as item 3.
    // SetParameterFromWidget undoes exactly these steps.
    const auto& row = Klavex::Parameters[index];
    const double normalised = processor.GetSoundingValue (index); // the stored program's while comparing
    double plain = row.minValue + normalised * (row.maxValue - row.minValue);
    if (juce::String (row.paramID).startsWith ("cmb"))
        plain += 1.0;
    return plain;
}

void KlavexAudioProcessorEditor::ShowNews()
{
    // Returns before any Take call, so whatever news is pending is left untouched for a later
    // call.
    if (pluginUI == nullptr)
        return;
    auto& news = processor.getEditorNews();
    // One bit per parameter index, as ShowValues reads it. The name is refreshed too, because a
    // changed value can add or remove its trailing "*".
    if (const std::uint32_t changed = news.TakeChangedValues(); changed != 0)
    {
        ShowValues (changed);
        ShowProgramName();
    }
    if (news.TakeProgramChanged())
    {
        ShowProgramSelection();
        FollowStoredZoom();
    }
    // The end of a retuning closes its own wait box, never a question or an error shown since.
    if (news.TakeRetuningEnded() && dialog->getMode() == QelDialogWindow::wait)
        dialog->Close();
}

void KlavexAudioProcessorEditor::ShowValues (std::uint32_t which)
{
    // Bit n selects Parameters[n]: a mask of 0b101 updates parameters 0 and 2. No notification is
    // sent, so showing a value does not come back as a command.
    for (int index = 0; index < Klavex::numParameters; ++index)
        if ((which & (1u << index)) != 0)
            pluginUI->Update (Klavex::Parameters[index].paramID, WidgetValueOfParameter (index), juce::dontSendNotification);
}

void KlavexAudioProcessorEditor::ShowProgramSelection()
{
    if (programList == nullptr)
        return;
    // An index outside the bank (none selected, or the bank shrank) shows "Empty Program" instead
    // of an item.
    const int current = processor.getCurrentProgram();
    if (juce::isPositiveAndBelow (current, processor.getNumPrograms()))
    {
        // The same selection a choice from outside makes: no change notification.
        pluginUI->Update ("cmb_SelectProgram", current + 1, juce::dontSendNotification);
        ShowProgramName();
    }
    else
    {
        programList->setCurrentText ("Empty Program");
    }
}

juce::String KlavexAudioProcessorEditor::CurrentProgramName()
{
    const int current = processor.getCurrentProgram();
    return juce::isPositiveAndBelow (current, processor.getNumPrograms()) ? processor.getProgramName (current)
                                                                          : juce::String();
}

void KlavexAudioProcessorEditor::ShowProgramName()
{
    // The current program's name, with a trailing "*" while the sound differs from what it stores.
    const auto name = CurrentProgramName();
    if (programList == nullptr || name.isEmpty())
        return;
    // The text is set only when it differs, so repeated calls leave the box alone.
    const auto shown = processor.getProgramManager()->IsProgramChanged (processor.getCurrentProgram()) ? name + "*" : name;
    if (programList->getCurrentText() != shown)
        programList->setCurrentText (shown);
}

//============================================================================== editor -> processor

void KlavexAudioProcessorEditor::HandleCommand (const juce::String& id, double value)
{
    // The handlers are tried in order and the first to claim the id ends the dispatch. An id
    // claimed early is never seen by a later handler or by the branches below.
    if (HandlePageCommand (id) || HandleHelpCommand (id) || HandleGlobalOptionCommand (id, value)
        || HandleProgramCommand (id, value))
        return;

    if (id == "cmb_FileMenu")
        HandleFileMenu ((int) value);
    else if (id == "cmb_Zoom")
    {
        // The chosen zoom is applied first and then written as the default.
        SetZoom ((int) value);
        WriteZoomDefault();
    }
    else if (id == "btn_Compare")
        value > 0.0 ? processor.BeginCompare() : processor.EndCompare();
    else if (id == "btn_Cowbell")
        processor.PlayCowbell();
    else if (Klavex::getParameterIndexFromID (id) >= 0)
        SetParameterFromWidget (id, value);
}

bool KlavexAudioProcessorEditor::HandlePageCommand (const juce::String& id)
{
    if (id == "btn_Settings")
        pluginUI->setCurrentTabByName ("SETTINGS");
    else if (id == "btn_OpenDeviceSettings")
        pluginUI->setCurrentTabByName ("DEVICE SETTINGS");
    else if (id == "btn_Settings_close" || id == "btn_CloseAudioMidiSettingsPanel")
        pluginUI->tabs->setCurrentTabIndex (0, true);
    else
        return false;
    return true;
}

bool KlavexAudioProcessorEditor::HandleHelpCommand (const juce::String& id)
{
    // Every help button shares the "btn_Help" prefix and its suffix picks the action. An id with
    // no known suffix opens the help page.
    if (! id.startsWith ("btn_Help"))
        return false;
    if (id.endsWith ("close"))
        pluginUI->setCurrentTabByName ("MAIN");
    else if (id.endsWith ("search"))
        OpenSearchEntry();
    else if (id.endsWith ("next"))
        SearchManual (browser.getLastSearchText());
    else if (id.endsWith ("back"))
        browser.Back();
    else
        pluginUI->setCurrentTabByName ("HELP");
    return true;
}

bool KlavexAudioProcessorEditor::HandleGlobalOptionCommand (const juce::String& id, double value)
{
    const auto text = OptionText;
    if (id == "cmb_GlobalTuning")
        ChangeGlobalTuning (value);
    else if (id == "cmb_MidiChannel")
        processor.SetGlobalOption ("MidiChannel", text (value));
    else if (id == "cmb_WahControl")
        processor.SetGlobalOption ("WahControl", text (value - 1.0));
    else if (id == "cmb_OctaveShift")
        processor.SetGlobalOption ("OctaveShift", text (value - 1.0));
    else if (id == "btn_ReceiveMidiPC")
        processor.SetGlobalOption ("ReceiveMidiPC", text (value));
    else if (id == "btn_UseAftertouch")
    {
        // Switching aftertouch off resets it before the option is stored.
        if (value == 0.0)
            processor.ResetAftertouch();
        processor.SetGlobalOption ("UseAftertouch", text (value));
    }
    else if (id == "btn_UsePitchBend")
    {
        // The same order as aftertouch: reset first, then store the option.
        if (value == 0.0)
            processor.ResetPitchBend();
        processor.SetGlobalOption ("UsePitchBend", text (value));
    }
    else
        return false;
    return true;
}

void KlavexAudioProcessorEditor::ChangeGlobalTuning (double value)
{
    // The box shows first; the retuning starts 150 ms later and its end sends "CloseDialog".
    auto& owner = processor;
    // The callback ignores its flag, so the option is set however the box reports back. It
    // captures the processor by reference and the value by copy.
    dialog->Open (QelDialogWindow::wait, "PLEASE WAIT!",
                  "Changing the global tuning requires recalculating a few things... Please wait a few seconds...",
                  [&owner, value] (bool) { owner.SetGlobalOption ("GlobalTuning", OptionText (value)); });
}

bool KlavexAudioProcessorEditor::HandleProgramCommand (const juce::String& id, double value)
{
    const int current = processor.getCurrentProgram();
    if (id == "btn_Prev")
    {
        // Previous stops at program 0 and next stops at the last program, so both buttons do
        // nothing at the ends.
        if (current >= 1)
            SelectProgram (current - 1);
    }
    else if (id == "btn_Next")
    {
        if (current + 1 < processor.getProgramManager()->GetProgramList().size())
            SelectProgram (current + 1);
    }
    else if (id == "btn_Write")
        OpenProgramNameEntry();
    else if (id == "cmb_SelectProgram")
        SelectProgram ((int) value - 1);
    else
        return false;
    return true;
}

void KlavexAudioProcessorEditor::SelectProgram (int index)
{
    // The edit state is captured before and after the switch, so the program change is recorded as
    // one undo step holding both states.
    const auto before = processor.CaptureEditState();
    processor.setCurrentProgram (index);
    processor.RecordProgramChange (before, processor.CaptureEditState());
    ShowUndoMenuItems();
}

MobileStyleTextEditor& KlavexAudioProcessorEditor::ReplaceTextEntry (int maximumLength)
{
    // The hint is a child of the entry about to be replaced, so it is destroyed before the new
    // entry takes the old one's place.
    entryHint.reset();
    textEntry = std::make_unique<MobileStyleTextEditor> (maximumLength, juce::String());
    textEntry->setBounds (0, 0, pluginUI->getWidth(), pluginUI->getHeight());
    textEntry->setColour (juce::Label::backgroundColourId, entryBackground);
    return *textEntry;
}

void KlavexAudioProcessorEditor::OpenProgramNameEntry()
{
    auto& entry = ReplaceTextEntry (32);
    entryHint = std::make_unique<juce::Label>();
    auto& hint = *entryHint;
    entry.addAndMakeVisible (hint);
    const juce::Font hintFont (15.0f, juce::Font::italic);
    hint.setText ("Keep the same name to overwrite the current Program. Type a different name to create a new Program.",
                  juce::dontSendNotification);
    hint.setFont (hintFont);
    // The hint's width comes from its own text in the italic 15-point font, so the whole sentence
    // fits on one line. It sits centred, a quarter of the way down.
    hint.setSize ((int) std::ceil (hintFont.getStringWidthFloat (hint.getText())), 160);
    hint.setCentrePosition (entry.getWidth() / 2, entry.getHeight() / 4);
    // Clicks pass through the hint to the entry beneath it.
    hint.setInterceptsMouseClicks (false, false);

    entry.onConfirm = [this] (const juce::String& name) { SaveProgramAs (name); };
    entry.ShowHide (true, "Save Program as:", CurrentProgramName(), 480, 36);
    pluginUI->addAndMakeVisible (entry);
}

bool KlavexAudioProcessorEditor::RefuseEmptyName (const juce::String& name)
{
    if (name.isNotEmpty())
        return false;
    dialog->Open (QelDialogWindow::message, "NO NAME!", "A Program needs a name. Please type one.", nullptr);
    return true;
}

void KlavexAudioProcessorEditor::SaveProgramAs (const juce::String& typed)
{
    const auto name = typed.trim();
    if (RefuseEmptyName (name))
        return;
    // The current program's own name overwrites it; another program's asks first.
    const int existing = processor.getProgramManager()->FindProgramNamed (name);
    // A name no program has creates a new program, and the current program's own name overwrites
    // it. Only a name held by a different program reaches the question below.
    if (existing < 0 || existing == processor.getCurrentProgram())
    {
        StoreProgram (name);
        return;
    }
    dialog->Open (QelDialogWindow::question, "REPLACE PROGRAM?",
                  "There is already a Program named \"" + name + "\". Do you want to replace it with the current sound?",
                  [this, name] (bool ok) { if (ok) StoreProgram (name); });
}

void KlavexAudioProcessorEditor::StoreProgram (const juce::String& name)
{
    // SaveProgram gives the saved program's index, or a negative number on failure. The lists are
    // refilled either way.
    const int index = processor.getProgramManager()->SaveProgram (name);
    FillProgramLists();
    if (index >= 0)
        processor.setCurrentProgram (index);
    else
        ShowSaveError();
}

void KlavexAudioProcessorEditor::ShowSaveError()
{
    dialog->Open (QelDialogWindow::error, "ERROR!", "There was an error trying to save the Program Bank file.", nullptr);
}

void KlavexAudioProcessorEditor::OpenRenameEntry()
{
    auto& entry = ReplaceTextEntry (32);
    entry.onConfirm = [this] (const juce::String& name) { RenameCurrentProgram (name); };
    entry.ShowHide (true, "Rename Program as:", CurrentProgramName(), 480, 36);
    pluginUI->addAndMakeVisible (entry);
}

void KlavexAudioProcessorEditor::RenameCurrentProgram (const juce::String& typed)
{
    const auto name = typed.trim();
    const auto oldName = CurrentProgramName();
    // With no current program, or an unchanged name, there is nothing to rename and no message is
    // shown.
    if (RefuseEmptyName (name) || oldName.isEmpty() || name == oldName)
        return;
    auto* programs = processor.getProgramManager();
    // A name held by any program is refused here, unlike saving, which offers to replace it.
    if (programs->FindProgramNamed (name) >= 0)
    {
        dialog->Open (QelDialogWindow::message, "NAME IN USE!",
                      "There is already a Program named \"" + name + "\". Please type a different name.", nullptr);
        return;
    }
    if (! programs->ChangeProgramName (processor.getCurrentProgram(), name))
    {
        ShowSaveError();
        return;
    }
    FillProgramLists();
    // The host is told so it can show the new program name.
    processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
}

void KlavexAudioProcessorEditor::OpenSearchEntry()
{
    if (browser.view == nullptr)
        return;
    auto& entry = ReplaceTextEntry (0);
    entry.onConfirm = [this] (const juce::String& text) { SearchManual (text); };
    entry.ShowHide (true, "Search in this page: ", browser.getLastSearchText(), 560, 36);
    pluginUI->addAndMakeVisible (entry);
}

void KlavexAudioProcessorEditor::SearchManual (const juce::String& text)
{
    // The next place of the text after the last one found; a text that is nowhere in the page is
    // said to be missing, so the reader does not wonder whether anything happened.
    if (browser.Search (text) || text.isEmpty())
        return;
    // Text longer than 40 characters is cut to its first 40 and marked with "...", keeping the
    // dialog short.
    const auto shown = text.length() > 40 ? text.substring (0, 40) + "..." : text;
    dialog->Open (QelDialogWindow::timedMessage, "NOT FOUND", "\"" + shown + "\" is not in this page.", nullptr);
}

void KlavexAudioProcessorEditor::HandleFileMenu (int itemID)
{
    auto* programs = processor.getProgramManager();
    switch (itemID)
    {
        case initializeProgram:
            // All parameters are marked inside one step, so a single undo brings back the whole
            // sound from before the reset.
            processor.BeginEditStep ("Initialize Program");
            programs->RecallInitializedProgram();
            for (int index = 0; index < Klavex::numParameters; ++index)
                processor.MarkEditedInStep (index);
            processor.EndEditStep();
            break;
        case undoEdit:
            processor.UndoEdit();
            break;
        case redoEdit:
            processor.RedoEdit();
            break;
        case renameProgram:
            if (CurrentProgramName().isNotEmpty())
                OpenRenameEntry();
            break;
        case deleteProgram:
            if (CurrentProgramName().isNotEmpty())
                dialog->Open (QelDialogWindow::question, "DELETE PROGRAM?",
                              "Are you sure you want to delete the Program \"" + CurrentProgramName() + "\"?",
                              [this] (bool ok) { if (ok) DeleteCurrentProgram(); });
            break;
        case reloadFactoryBank:
            dialog->Open (QelDialogWindow::question, "RESTORE FACTORY BANK?",
                          "Do you wish to delete all current Programs and restore the Factory Bank?",
                          [this, programs] (bool ok)
                          {
                              if (! ok)
                                  return;
                              programs->ReloadFactoryBank();
                              processor.ClearEditHistory(); // its program numbers name other programs now
                              FillProgramLists();
                              // After the factory bank returns, its first program is selected.
                              processor.setCurrentProgram (0);
                              ShowUndoMenuItems();
                          });
            break;
        case exportProgram:
        case exportBank:
            AskForExportFile (itemID == exportBank);
            break;
        case importPrograms:
        case importBank:
            AskForImportFiles (itemID == importBank);
            break;
        case usersManual:
            pluginUI->setCurrentTabByName ("HELP");
            break;
        case aboutKlavex:
            ShowAboutScreen();
            break;
        case toggleKeyboard:
            // Nothing happens unless OfferKeyboardToggle has stored a callback.
            if (keyboardToggle)
                keyboardToggle();
            break;
        case zoomChoices:
            OpenZoomChoices();
            break;
        default:
            break;
    }
    // Every menu choice refreshes the undo and redo labels, including choices that did not touch
    // the history.
    ShowUndoMenuItems();
}

void KlavexAudioProcessorEditor::ShowUndoMenuItems()
{
    // The file menu lives on the MAIN tab; without it there is nothing to relabel.
    auto* menu = dynamic_cast<QelCustomComboBox*> (
        pluginUI->getChildComponentByID ("cmb_FileMenu", pluginUI->tabs->getTabContentComponentByTabName ("MAIN")));
    if (menu == nullptr)
        return;
    const auto& history = processor.getEditHistory();
    for (int i = 0; i < menu->getNumItems(); ++i)
    {
        auto* item = menu->getItem (i);
        const bool undo = item->getItemId() == undoEdit;
        if (! undo && item->getItemId() != redoEdit)
            continue;
        const auto* step = undo ? history.NextUndo() : history.NextRedo();
        const juce::String verb (undo ? "Undo" : "Redo");
        // What the command would take back or do again: "Undo Delay Level".
        const auto text = step != nullptr ? verb + " " + juce::String (step->label) : verb;
        if (item->getText() != text)
            item->setText (text, juce::dontSendNotification);
        // A disabled entry is drawn dimmed and hears no clicks.
        item->setEnabled (step != nullptr && ! history.IsGroupOpen());
    }
}

bool KlavexAudioProcessorEditor::HandleUndoKey (const juce::KeyPress& key)
{
    // Ctrl+Z undoes, Ctrl+Shift+Z redoes (Cmd on a Mac). Text entries answer their own keys first.
    const auto modifiers = key.getModifiers();
    // While a dialog or a text entry is showing, false is returned so the key goes on to them.
    if (dialog->isVisible() || (textEntry != nullptr && textEntry->isVisible()))
        return false;
    // The key code is lowered, so Shift+Z still matches. Alt combinations are left to others.
    if (! modifiers.isCommandDown() || modifiers.isAltDown() || juce::CharacterFunctions::toLowerCase ((juce::juce_wchar) key.getKeyCode()) != 'z')
        return false;
    if (modifiers.isShiftDown())
        processor.RedoEdit();
    else
        processor.UndoEdit();
    ShowUndoMenuItems();
    return true;
}

void KlavexAudioProcessorEditor::OfferKeyboardToggle (bool keyboardShown, std::function<void()> toggle)
{
    // The callback is stored even when the menu is not found, so the toggleKeyboard command still
    // works once the menu offers it.
    keyboardToggle = std::move (toggle);
    auto* menu = dynamic_cast<QelCustomComboBox*> (
        pluginUI->getChildComponentByID ("cmb_FileMenu", pluginUI->tabs->getTabContentComponentByTabName ("MAIN")));
    if (menu == nullptr)
        return;
    const juce::String text (keyboardShown ? "Hide Keyboard" : "Show Keyboard");
    for (int i = 0; i < menu->getNumItems(); ++i)
    {
        // A second call only relabels the existing item, so the separator and the item are added
        // once.
        if (menu->getItem (i)->getItemId() == toggleKeyboard)
        {
            menu->getItem (i)->setText (text, juce::dontSendNotification);
            return;
        }
    }
    menu->addItem ("-", 0);
    menu->addItem (text, toggleKeyboard);
}

void KlavexAudioProcessorEditor::DeleteCurrentProgram()
{
    // The program manager replaces the bank file whole (temporary file, then rename) and never
    // overwrites a bank it could not read; an empty bank gets "DEFAULT PROGRAM". The program that
    // takes the deleted one's place is selected and sounds.
    const int next = processor.getProgramManager()->DeleteProgram (processor.getCurrentProgram());
    processor.ClearEditHistory(); // its program numbers name other programs now
    FillProgramLists();
    // A negative result selects nothing.
    if (next >= 0)
        processor.setCurrentProgram (next);
}

// Hosts record automation in touch and latch modes, and a VST3 host takes edits at all, only
// inside a change gesture: a drag is one gesture around all its values, and a click or a list
// choice is a gesture of its own around its one value.
void KlavexAudioProcessorEditor::SetParameterFromWidget (const juce::String& id, double value)
{
    const int index = Klavex::getParameterIndexFromID (id);
    const auto& row = Klavex::Parameters[index];
    if (id.startsWith ("cmb"))
        value -= 1.0;
    // This is the inverse of WidgetValueOfParameter: combo item 3 on a 0..4 row gives 2, which
    // becomes 0.5.
    const float normalised = (float) ((value - row.minValue) / (row.maxValue - row.minValue));
    auto* parameter = processor.getParameters()[index];
    // A click or a list choice is an undo step of its own; a drag's values belong to its step.
    const bool ownGesture = openGestures[(size_t) index] == 0;
    if (ownGesture)
    {
        processor.BeginEditStep (row.paramName);
        parameter->beginChangeGesture();
    }
    // setValue stores the value; the second call tells the parameter's listeners about it.
    parameter->setValue (normalised);
    parameter->sendValueChangedMessageToListeners (normalised);
    processor.MarkEditedInStep (index);
    if (ownGesture)
    {
        parameter->endChangeGesture();
        processor.EndEditStep();
        ShowUndoMenuItems();
    }
    ShowBubbleForParameter (id, value);
}

void KlavexAudioProcessorEditor::HandleGesture (const juce::String& id, bool starting)
{
    const int index = Klavex::getParameterIndexFromID (id);
    if (index < 0)
        return;
    auto& open = openGestures[(size_t) index];
    auto* parameter = processor.getParameters()[index];
    // The whole drag is one undo step, from its first gesture's begin to its last one's end.
    if (starting && open++ == 0)
    {
        processor.BeginEditStep (Klavex::Parameters[index].paramName);
        parameter->beginChangeGesture();
    }
    else if (! starting && open > 0 && --open == 0)
    {
        parameter->endChangeGesture();
        processor.EndEditStep();
        ShowUndoMenuItems();
    }
}

void KlavexAudioProcessorEditor::EndOpenGestures()
{
    for (int index = 0; index < Klavex::numParameters; ++index)
    {
        // exchange reads each counter and zeroes it in one step, so every open gesture and its
        // step are ended exactly once. Unlike HandleGesture, the undo labels are not refreshed
        // here.
        if (std::exchange (openGestures[(size_t) index], 0) > 0)
        {
            processor.getParameters()[index]->endChangeGesture();
            processor.EndEditStep();
        }
    }
}
