/*
 * Moves programs between the program bank and files: exporting the current program or the whole
 * bank, importing program files through a chooser or by drag and drop, and replacing the whole
 * bank. The Ask methods build a FileQuestion and pass it to askForFiles when one is installed, and
 * otherwise to a JUCE FileChooser. Each answer callback holds a SafePointer, so it does nothing
 * once the editor is gone. It remembers the chosen folder in programFilesFolder and then calls the
 * matching Export or Import method. Those methods read or write through the processor's program
 * manager and ProgramFile, and report success or failure in the editor's dialog. An import selects
 * the first added program as one undoable step; replacing the bank asks first and clears the edit
 * history.
 */
#include "editor/PluginEditor.h"

#include "core/PluginProcessor.h"
#include "programs/ProgramFile.h"
#include "programs/ProgramManager.h"

namespace
{
juce::String Quoted (const juce::String& text) { return "\"" + text + "\""; }

// Replacing the bank offers bank files plus *.programs and *.bak files; a plain import offers
// files of either extension, and every program found in the chosen files is added.
juce::String Patterns (bool wholeBank)
{
    return wholeBank ? juce::String ("*") + ProgramFile::bankExtension + ";*.programs;*.bak"
                     : juce::String ("*") + ProgramFile::programExtension + ";*" + ProgramFile::bankExtension;
}
} // namespace

//============================================================================== asking for files

void KlavexAudioProcessorEditor::AskWithFileChooser (const FileQuestion& question, FileAnswer answer)
{
    // Kept in a member because launchAsync returns at once and the chooser must live until it
    // calls back; a new question replaces the previous chooser.
    fileChooser = std::make_unique<juce::FileChooser> (question.title, question.proposal, question.patterns);
    // Saving asks before overwriting an existing file; opening only lets existing files be picked.
    int flags = question.saving ? juce::FileBrowserComponent::saveMode | juce::FileBrowserComponent::warnAboutOverwriting
                                : juce::FileBrowserComponent::openMode;
    flags |= juce::FileBrowserComponent::canSelectFiles;
    if (question.many)
        flags |= juce::FileBrowserComponent::canSelectMultipleItems;
    // The chooser belongs to this editor: closed with it, it answers nothing.
    fileChooser->launchAsync (flags, [answer] (const juce::FileChooser& chooser) {
        // Empty File results are dropped, so a cancelled dialog answers with an empty array, which
        // every caller takes as no answer.
        juce::Array<juce::File> chosen;
        for (const auto& file : chooser.getResults())
            if (file != juce::File())
                chosen.add (file);
        answer (chosen);
    });
}

void KlavexAudioProcessorEditor::AskForExportFile (bool wholeBank)
{
    const auto name = wholeBank ? juce::String ("Klavex Bank") : CurrentProgramName();
    // An empty name means no program is chosen; a bank export has a fixed name and never stops
    // here.
    if (name.isEmpty())
    {
        dialog->Open (QelDialogWindow::message, "NO PROGRAM!", "Choose a Program first, then export it.", nullptr);
        return;
    }
    // The first question starts in the user's Documents folder, and later ones start in the folder
    // of the last file chosen.
    if (programFilesFolder == juce::File())
        programFilesFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    const auto extension = wholeBank ? ProgramFile::bankExtension : ProgramFile::programExtension;
    FileQuestion question;
    question.title = wholeBank ? "Export the Program Bank as" : "Export the Program " + Quoted (name) + " as";
    // The proposed file is named after the program, with the characters that file names cannot
    // hold taken out.
    question.proposal = programFilesFolder.getChildFile (juce::File::createLegalFileName (name) + extension);
    question.patterns = juce::String ("*") + extension;
    question.saving = true;
    juce::Component::SafePointer<KlavexAudioProcessorEditor> self (this);
    // An installed askForFiles replaces the JUCE chooser; the fallback captures this only for the
    // synchronous call just below.
    auto ask = askForFiles;
    if (! ask)
        ask = [this] (const FileQuestion& q, FileAnswer a) { AskWithFileChooser (q, std::move (a)); };
    ask (question, [self, wholeBank, extension] (const juce::Array<juce::File>& files) {
        // A null self means the editor closed before the answer came.
        if (self == nullptr || files.isEmpty())
            return;
        auto file = files.getFirst();
        // The extension is appended rather than swapped: "Lead" becomes "Lead" plus the extension,
        // and "Lead.txt" becomes "Lead.txt" plus the extension, in the same folder.
        if (! file.hasFileExtension (extension))
            file = file.getSiblingFile (file.getFileName() + extension);
        self->programFilesFolder = file.getParentDirectory();
        if (wholeBank)
            self->ExportBankTo (file);
        else
            self->ExportCurrentProgramTo (file);
    });
}

void KlavexAudioProcessorEditor::AskForImportFiles (bool wholeBank)
{
    if (programFilesFolder == juce::File())
        programFilesFolder = juce::File::getSpecialLocation (juce::File::userDocumentsDirectory);
    FileQuestion question;
    question.title = wholeBank ? "Replace the Program Bank by" : "Import Programs from";
    question.proposal = programFilesFolder;
    question.patterns = Patterns (wholeBank);
    // Several files may only be picked for a plain import; a bank is replaced from one file.
    question.many = ! wholeBank;
    juce::Component::SafePointer<KlavexAudioProcessorEditor> self (this);
    auto ask = askForFiles;
    if (! ask)
        ask = [this] (const FileQuestion& q, FileAnswer a) { AskWithFileChooser (q, std::move (a)); };
    ask (question, [self, wholeBank] (const juce::Array<juce::File>& files) {
        if (self == nullptr || files.isEmpty())
            return;
        // The next question starts where the first chosen file lies.
        self->programFilesFolder = files.getFirst().getParentDirectory();
        if (wholeBank)
            self->ImportBankFrom (files.getFirst());
        else
            self->ImportProgramFiles (files);
    });
}

//============================================================================== export

void KlavexAudioProcessorEditor::ExportCurrentProgramTo (const juce::File& file)
{
    const auto name = CurrentProgramName();
    // A null copy is reported as an unreadable bank, and nothing is written.
    const auto program = processor.getProgramManager()->CopyProgramElement (processor.getCurrentProgram());
    if (program == nullptr)
    {
        dialog->Open (QelDialogWindow::error, "CANNOT EXPORT!", "The Program could not be read from the Program Bank file.", nullptr);
        return;
    }
    if (! ProgramFile::Write (file, *ProgramFile::ProgramDocument (*program)))
    {
        dialog->Open (QelDialogWindow::error, "CANNOT EXPORT!", "The file " + Quoted (file.getFullPathName()) + " could not be written.", nullptr);
        return;
    }
    dialog->Open (QelDialogWindow::timedMessage, "EXPORTED", "The Program " + Quoted (name) + " was saved as "
                  + Quoted (file.getFullPathName()) + ".", nullptr);
}

void KlavexAudioProcessorEditor::ExportBankTo (const juce::File& file)
{
    const auto bank = processor.getProgramManager()->CopyBank();
    if (bank == nullptr)
    {
        dialog->Open (QelDialogWindow::error, "CANNOT EXPORT!", "The Program Bank file could not be read.", nullptr);
        return;
    }
    const auto document = ProgramFile::BankDocument (*bank);
    if (! ProgramFile::Write (file, *document))
    {
        dialog->Open (QelDialogWindow::error, "CANNOT EXPORT!", "The file " + Quoted (file.getFullPathName()) + " could not be written.", nullptr);
        return;
    }
    // The count shown is the number of child elements in the document that was written.
    dialog->Open (QelDialogWindow::timedMessage, "EXPORTED", juce::String (document->getNumChildElements())
                  + " Programs were saved as " + Quoted (file.getFullPathName()) + ".", nullptr);
}

//============================================================================== import

bool KlavexAudioProcessorEditor::isInterestedInFileDrag (const juce::StringArray& files)
{
    // A drag is accepted if at least one file has a program extension; the others are still handed
    // on and refused, with a reason, by ImportProgramFiles.
    for (const auto& path : files)
        if (ProgramFile::HasProgramFileExtension (juce::File (path)))
            return true;
    return false;
}

void KlavexAudioProcessorEditor::filesDropped (const juce::StringArray& paths, int, int)
{
    juce::Array<juce::File> files;
    for (const auto& path : paths)
        files.add (juce::File (path));
    ImportProgramFiles (files);
}

void KlavexAudioProcessorEditor::ImportProgramFiles (const juce::Array<juce::File>& files)
{
    // Each program is copied into this owned array because a file's Contents ends with its loop
    // pass.
    juce::OwnedArray<juce::XmlElement> programs;
    juce::StringArray refused;
    for (const auto& file : files)
    {
        // Only our own files are read: a dropped video is not parsed as XML first.
        auto contents = ProgramFile::HasProgramFileExtension (file) ? ProgramFile::Read (file) : ProgramFile::Contents();
        // A file with the wrong extension is given this reason, which is listed with the other
        // refusals.
        if (! ProgramFile::HasProgramFileExtension (file))
            contents.problem = juce::String ("it is not a program file (") + ProgramFile::programExtension + " or "
                               + ProgramFile::bankExtension + ")";
        if (! contents.Readable())
        {
            // A refusal reads "song.mp4: it is not a program file (…)." with the two extensions
            // filled in.
            refused.add (file.getFileName() + ": " + contents.problem + ".");
            continue;
        }
        for (auto* program : contents.programs)
            programs.add (new juce::XmlElement (*program));
    }
    const auto refusals = refused.isEmpty() ? juce::String()
                                            : "\n\nNot imported:\n" + refused.joinIntoString ("\n");
    if (programs.isEmpty())
    {
        dialog->Open (QelDialogWindow::error, "CANNOT IMPORT!", "Nothing was imported." + refusals, nullptr);
        return;
    }
    // The state is captured before anything is added, so undo returns to the program that was
    // playing.
    const auto before = processor.CaptureEditState();
    // AddPrograms returns the index of the first added program; a negative result is treated as
    // failure.
    const int first = processor.getProgramManager()->AddPrograms (programs);
    if (first < 0)
    {
        dialog->Open (QelDialogWindow::error, "CANNOT IMPORT!",
                      "The Program Bank file could not be read or written; it was left as it is.", nullptr);
        return;
    }
    // The lists are refilled before the first new program is selected, so that the menus already
    // hold the new programs.
    FillProgramLists();
    processor.setCurrentProgram (first);
    // One step to undo: back to the program played before (the imported ones stay in the bank,
    // behind the numbers it already had).
    processor.RecordProgramChange (before, processor.CaptureEditState(), "Import");
    ShowUndoMenuItems();
    const auto count = programs.size();
    // One program gives "The Program "Pad" was added to the Program Bank."; three give "3 Programs
    // were added to the Program Bank."
    const auto added = (count == 1 ? juce::String ("The Program ") + Quoted (processor.getProgramName (first))
                                   : juce::String (count) + " Programs")
                       + (count == 1 ? " was" : " were") + " added to the Program Bank.";
    // When some files were refused, the result shows as a plain message instead of a timed one, so
    // the refusals can be read.
    dialog->Open (refused.isEmpty() ? QelDialogWindow::timedMessage : QelDialogWindow::message, "IMPORTED",
                  added + refusals, nullptr);
}

void KlavexAudioProcessorEditor::ImportBankFrom (const juce::File& file)
{
    // Shared, so that the contents read once can be held by the question's callback until the user
    // answers.
    auto contents = std::make_shared<ProgramFile::Contents> (ProgramFile::Read (file));
    if (! contents->Readable())
    {
        dialog->Open (QelDialogWindow::error, "CANNOT IMPORT!",
                      file.getFileName() + " was not imported: " + contents->problem + ".", nullptr);
        return;
    }
    // For example: "Replace all 128 Programs of the Program Bank by the 32 of "live.bank"? …".
    const auto text = "Replace all " + juce::String (processor.getNumPrograms()) + " Programs of the Program Bank by the "
                      + juce::String (contents->programs.size()) + " of " + Quoted (file.getFileName())
                      + "? The current bank is kept as " + Quoted (processor.getProgramManager()->GetBackupFile().getFileName())
                      + " in the data folder.";
    juce::Component::SafePointer<KlavexAudioProcessorEditor> self (this);
    dialog->Open (QelDialogWindow::question, "REPLACE PROGRAM BANK?", text, [self, contents] (bool ok) {
        // Locals only from here: a new dialog replaces this very function.
        auto* editor = self.getComponent();
        // This local copy keeps the contents alive even after the callback that held them is
        // replaced.
        const auto programs = contents;
        if (editor == nullptr || ! ok)
            return;
        if (! editor->processor.getProgramManager()->ReplaceBank (programs->programs))
        {
            editor->dialog->Open (QelDialogWindow::error, "CANNOT IMPORT!",
                                  "The Program Bank file could not be written; it was left as it is.", nullptr);
            return;
        }
        editor->processor.ClearEditHistory(); // its program numbers name other programs now
        editor->FillProgramLists();
        // After a replacement the first program is selected, once the lists show the new bank.
        editor->processor.setCurrentProgram (0);
        // The undo menu items are refreshed because the history was just cleared.
        editor->ShowUndoMenuItems();
    });
}
