/*
 * Drives the editor's file menu, file drops and program-list stars through an EditorFixture, then
 * checks the bank file, its backup, the program list and the dialog. ProgramFilesEditor replaces
 * the editor's askForFiles hook, so each file question is recorded in questions and answered at
 * once with whatever answer holds. An empty answer acts as a cancelled chooser. Tests that use the
 * menu call StartAnswering instead of Start, because the hook is set on the editor that Start
 * creates. Results are read back from the processor, the bank file's bytes, and the dialog's
 * title, mode and text.
 */
#include "tests/core/DamagedProgramFiles.h"
#include "tests/editor/EditorFixture.h"

#include "programs/ProgramFile.h"

using EditorTest::EditorFixture;
using EditorTest::MouseAt;
using EditorTest::Pump;

// Program files through the editor: the file menu (its file questions answered here instead of
// by the framework's chooser), dropped files, and the favourite stars of the program list.
namespace
{
struct ProgramFilesEditor : EditorFixture
{
    // Every question the editor asked, in order; tests read the last one to see whether it was for
    // saving and whether it allowed many files.
    juce::Array<KlavexAudioProcessorEditor::FileQuestion> questions;
    juce::Array<juce::File> answer; // what the "user" picks; none: cancelled

    void StartAnswering()
    {
        Start();
        // The reply is called inside the hook, so the menu action runs through in one go from this
        // side, and the tests can check files right after Command.
        editor->askForFiles = [this] (const KlavexAudioProcessorEditor::FileQuestion& question,
                                      KlavexAudioProcessorEditor::FileAnswer reply) {
            questions.add (question);
            reply (answer);
        };
    }
    juce::String DialogText() const { return Dialog().getText(); }
};

// File menu item ids, passed as the combo's value through Command; the delete, restore and rename
// items used in other tests are 2, 3 and 4.
constexpr double exportProgram = 40.0, importPrograms = 41.0, exportBank = 42.0, importBank = 43.0;
} // namespace

TEST_F (ProgramFilesEditor, FileMenuExportsTheCurrentProgramAndImportsItUnderANewName)
{
    StartAnswering();
    Command ("cmb_SelectProgram", 4.0); // "Jiminet"
    const auto file = data.File ("shared/Jiminet.klavex");
    ASSERT_TRUE (file.getParentDirectory().createDirectory());

    // The first export runs with answer still empty: the question proposes a file named after the
    // program, and the cancelled reply must leave the file unwritten.
    Command ("cmb_FileMenu", exportProgram);
    ASSERT_EQ (questions.size(), 1);
    EXPECT_TRUE (questions[0].saving);
    EXPECT_EQ (questions[0].proposal.getFileName(), "Jiminet.klavex");
    EXPECT_FALSE (file.exists()) << "cancelled: nothing written";

    answer = { file.withFileExtension ("") }; // typed without the extension
    // The exported file must still land at file with the .klavex extension, so the editor adds the
    // extension the answer lacks.
    Command ("cmb_FileMenu", exportProgram);
    ASSERT_TRUE (file.existsAsFile());
    EXPECT_EQ (Dialog().getTitle(), "EXPORTED");
    const auto exported = ProgramFile::Read (file);
    ASSERT_TRUE (exported.Readable()) << exported.problem;
    EXPECT_EQ (exported.programs.getFirst()->getStringAttribute ("Name"), "Jiminet");

    // The count and the played program are kept so the import's position and its undo step can be
    // checked.
    const int before = ProgramCount();
    const int played = processor->getCurrentProgram();
    answer = { file };
    // The program name Jiminet is already taken, so the import appends the program as Jiminet 2 at
    // the end of the list and selects it.
    Command ("cmb_FileMenu", importPrograms);
    EXPECT_TRUE (questions.getLast().many);
    EXPECT_FALSE (questions.getLast().saving);
    ASSERT_EQ (ProgramCount(), before + 1);
    EXPECT_EQ (ProgramNames()[before], "Jiminet 2");
    EXPECT_EQ (processor->getCurrentProgram(), before) << "the imported program is selected and sounds";
    EXPECT_EQ (Programs().getNumItems(), before + 1);
    EXPECT_EQ (Dialog().getTitle(), "IMPORTED");

    // The import is one step to undo: back to the program played before, the import kept.
    ASSERT_TRUE (processor->UndoEdit());
    EXPECT_EQ (processor->getCurrentProgram(), played);
    EXPECT_EQ (ProgramCount(), before + 1);
    ASSERT_TRUE (processor->RedoEdit());
    EXPECT_EQ (processor->getCurrentProgram(), before);
}

// Export writes every program of the bank. Importing a bank asks a question, and only Return
// replaces the bank. The previous bank becomes Klavex.programs.bak, and no undo step may lead back
// to a replaced program.
TEST_F (ProgramFilesEditor, WholeBankExportsAndReplacesTheBankOnlyAfterOk)
{
    StartAnswering();
    const auto file = data.File ("Mine.klavexbank");
    answer = { file };
    Command ("cmb_FileMenu", exportBank);
    ASSERT_TRUE (file.existsAsFile());
    const auto exported = ProgramFile::Read (file);
    ASSERT_TRUE (exported.Readable()) << exported.problem;
    EXPECT_EQ (exported.programs.size(), ProgramCount());

    // Another bank in its place: a one-program file.
    const auto other = data.File ("Other.klavexbank");
    using namespace DamagedProgramFiles;
    // The one program is written with an empty name, and the replaced bank is expected to list it
    // as Funky.
    ASSERT_TRUE (other.replaceWithText ("<KlavexBank FormatVersion=\"1\">" + Program ("", Entry ("sld_Volume", "0.25"))
                                        + "</KlavexBank>"));
    // The bank's bytes before the import; comparing them after the cancel proves nothing was
    // written.
    const auto bankBefore = FileBytes (Bank());
    answer = { other };
    Command ("cmb_FileMenu", importBank);
    ASSERT_EQ (Dialog().getMode(), QelDialogWindow::question);
    // Escape answers the question with cancel.
    Press (juce::KeyPress::escapeKey);
    EXPECT_EQ (FileBytes (Bank()), bankBefore) << "cancelled: the bank stays";

    Command ("cmb_SelectProgram", 4.0); // a step that names a program of the old bank
    Command ("cmb_FileMenu", importBank);
    Press (juce::KeyPress::returnKey);
    EXPECT_EQ (ProgramNames(), juce::StringArray ({ "Funky" }));
    EXPECT_FALSE (processor->UndoEdit()) << "no step may lead to a program of the bank replaced";
    EXPECT_EQ (FileBytes (data.File ("Klavex.programs.bak")), bankBefore) << "the old bank is the backup";
    EXPECT_EQ (processor->getCurrentProgram(), 0);

    // And back: the exported bank restores every program.
    answer = { file };
    Command ("cmb_FileMenu", importBank);
    Press (juce::KeyPress::returnKey);
    EXPECT_EQ (ProgramCount(), exported.programs.size());
}

// Each damaged case is tried through both import items and through a drop. Every route must show
// the case's reason and the file's name. The bank, the backup's presence and the backup's bytes
// must be as before.
TEST_F (ProgramFilesEditor, DamagedFilesAreRefusedWithTheirReasonAndTheBankIsLeftAsItWas)
{
    StartAnswering();
    const auto names = ProgramNames();
    for (const auto& c : DamagedProgramFiles::Cases())
    {
        SCOPED_TRACE (c.name);
        const auto file = data.File (juce::String (c.name) + ".klavex");
        ASSERT_TRUE (c.write (file));
        const auto bank = FileBytes (Bank());
        // Existence is recorded on its own as well as the bytes, so a backup that appears is
        // caught even if its bytes match those recorded.
        const auto backupExists = data.File ("Klavex.programs.bak").exists();
        const auto backup = FileBytes (data.File ("Klavex.programs.bak"));

        for (const double item : { importPrograms, importBank })
        {
            answer = { file };
            // Closing the dialog first makes sure the error checked below comes from this import
            // and not from the round before.
            Dialog().Close();
            Command ("cmb_FileMenu", item);
            EXPECT_EQ (Dialog().getMode(), QelDialogWindow::error);
            EXPECT_EQ (Dialog().getTitle(), "CANNOT IMPORT!");
            EXPECT_TRUE (DialogText().contains (c.reason)) << DialogText();
            EXPECT_TRUE (DialogText().contains (file.getFileName())) << DialogText();
        }
        // Dropped, too.
        Dialog().Close();
        // A drop goes through filesDropped directly, without any file question.
        editor->filesDropped ({ file.getFullPathName() }, 10, 10);
        EXPECT_TRUE (DialogText().contains (c.reason)) << DialogText();

        EXPECT_EQ (FileBytes (Bank()), bank);
        EXPECT_EQ (data.File ("Klavex.programs.bak").exists(), backupExists);
        EXPECT_EQ (FileBytes (data.File ("Klavex.programs.bak")), backup);
        EXPECT_EQ (ProgramNames(), names);
        file.deleteRecursively();
    }
}

// A drop holding a damaged program file, a readable file with two programs and a text file imports
// only the readable file's programs, and the message names each file left out.
TEST_F (ProgramFilesEditor, DroppedFilesImportTheReadableOnesAndNameTheOthers)
{
    Start();
    using namespace DamagedProgramFiles;
    const auto good = data.File ("Stab.klavex");
    const auto bad = data.File ("Broken.klavex");
    const auto text = data.File ("notes.txt");
    // Both programs have empty names; they are expected as Funky and Funky 2.
    ASSERT_TRUE (good.replaceWithText (ProgramFileText (Program ("", Entry ("sld_Volume", "0.5")) + Program ("", Entry ("sld_Volume", "0.75")))));
    ASSERT_TRUE (bad.replaceWithText ("<KlavexProgram/>"));
    ASSERT_TRUE (text.replaceWithText ("hello"));

    // A drag is wanted when one of its files has a program or bank extension, in any letter case;
    // a text file together with a wav file is refused.
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ text.getFullPathName(), good.getFullPathName() }));
    EXPECT_TRUE (editor->isInterestedInFileDrag ({ data.File ("x.KLAVEXBANK").getFullPathName() }));
    EXPECT_FALSE (editor->isInterestedInFileDrag ({ text.getFullPathName(), data.File ("a.wav").getFullPathName() }));

    const int before = ProgramCount();
    editor->filesDropped ({ bad.getFullPathName(), good.getFullPathName(), text.getFullPathName() }, 100, 100);
    ASSERT_EQ (ProgramCount(), before + 2);
    EXPECT_EQ (ProgramNames()[before], "Funky");
    EXPECT_EQ (ProgramNames()[before + 1], "Funky 2") << "alike in one file, numbered too";
    EXPECT_EQ (processor->getCurrentProgram(), before);
    EXPECT_EQ (Dialog().getTitle(), "IMPORTED");
    EXPECT_EQ (Dialog().getMode(), QelDialogWindow::message) << "stays open: it names files that were not imported";
    EXPECT_TRUE (DialogText().contains ("Broken.klavex: it has no format version")) << DialogText();
    EXPECT_TRUE (DialogText().contains ("notes.txt: it is not a program file")) << DialogText();
}

// The stars in the program list toggle Favorite in the program manager and in the bank file
// without choosing a program. The favourites-only filter is kept on the processor, so a new editor
// shows it again.
TEST_F (ProgramFilesEditor, StarsInTheProgramListSetAndClearFavouritesInTheBank)
{
    Start();
    auto& list = Programs();
    // With no animation the list is open as soon as mouseUp returns.
    list.setAnimationTime (0);
    list.mouseUp (MouseAt (list));
    ASSERT_TRUE (list.isOpen());
    ASSERT_TRUE (list.isMarkable());
    EXPECT_EQ (list.getFilterRow().getText(), "Favourites only");

    // A click on the star of the third program.
    auto* third = list.getItem (2);
    // The star's centre in the item's own coordinates, reused for the second click on the same
    // item after filtering.
    const auto star = third->getMarkArea().getCentre().toFloat();
    third->mouseUp (MouseAt (*third, star.x, star.y));
    EXPECT_TRUE (list.isOpen()) << "the list stays open to mark more";
    EXPECT_TRUE (processor->getProgramManager()->GetProgramList()[2].Favorite);
    EXPECT_TRUE (Bank().loadFileAsString().contains ("Name=\"Outta Space\" Description=\"\" Favorite=\"1\""));
    EXPECT_TRUE (list.getItem (2)->isMarked());
    EXPECT_EQ (list.getItem (2)->findColour (juce::Label::textColourId), juce::Colour (0xFFFDFB30));
    EXPECT_EQ (processor->getCurrentProgram(), 0) << "a star chooses no program";

    // Favourites only; the choice outlives the editor.
    list.getFilterRow().mouseUp (MouseAt (list.getFilterRow()));
    EXPECT_TRUE (list.isShowingMarkedOnly());
    EXPECT_TRUE (processor->programListFavouritesOnly);
    EXPECT_EQ (list.getListContainer().getHeight(), 2 * 30);

    // Clicking the same star while filtered clears the favourite, and the bank is rewritten with
    // Favorite 0.
    list.getItem (2)->mouseUp (MouseAt (*list.getItem (2), star.x, star.y));
    EXPECT_FALSE (processor->getProgramManager()->GetProgramList()[2].Favorite);
    EXPECT_TRUE (Bank().loadFileAsString().contains ("Name=\"Outta Space\" Description=\"\" Favorite=\"0\""));

    // The old editor is destroyed before the new one is made, so the filter choice can only come
    // from the processor.
    holder.reset();
    holder.reset (processor->createEditor());
    editor = dynamic_cast<KlavexAudioProcessorEditor*> (holder.get());
    EXPECT_TRUE (Programs().isShowingMarkedOnly());
}
