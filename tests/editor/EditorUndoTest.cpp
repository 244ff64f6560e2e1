// Undo, redo and compare as the user reaches them: drags and clicks in a window, Ctrl+Z and
// Ctrl+Shift+Z, the file menu's entries, and the compare button held down with the mouse.
#include "tests/editor/EditorInWindow.h"

#include "programs/ProgramManager.h"

#include <vector>

namespace
{
using EditorTest::Drag;
using EditorTest::GestureLog;

// Item ids of the file menu's undo and redo entries, sent as values of cmb_FileMenu.
constexpr int undoItem = 30, redoItem = 31;

struct EditorUndo : EditorTest::EditorInWindow
{
    // commandModifier is Ctrl, or Cmd on a Mac. Undo and Redo return whether the editor took the
    // key.
    bool Undo() { return editor->keyPressed (juce::KeyPress ('z', juce::ModifierKeys::commandModifier, 0)); }
    bool Redo()
    {
        return editor->keyPressed (juce::KeyPress ('Z', juce::ModifierKeys::commandModifier | juce::ModifierKeys::shiftModifier, 0));
    }
    // A snapshot of every parameter's normalised value in parameter order, so whole states compare
    // as vectors and Klavex indices pick single values.
    std::vector<float> Values() const
    {
        std::vector<float> values;
        for (auto* parameter : processor->getParameters())
            values.push_back (parameter->getValue());
        return values;
    }
    const EditHistory& History() const { return processor->getEditHistory(); }
    // Finds a file menu entry by item id. A missing entry throws, so the test fails with a message
    // instead of dereferencing null.
    QelCustomComboBox::ClickableLabel& MenuItem (int id) const
    {
        auto& menu = *Widget<QelCustomComboBox> ("cmb_FileMenu", "MAIN");
        for (int i = 0; i < menu.getNumItems(); ++i)
            if (menu.getItem (i)->getItemId() == id)
                return *menu.getItem (i);
        throw std::runtime_error ("no file menu entry " + std::to_string (id));
    }
    // The value a control shows (lists count from 1, as the layout's items do).
    double Shown (const char* id) const
    {
        // Only sliders are supported; any other control throws, naming the id.
        if (auto* slider = dynamic_cast<juce::Slider*> (&Control (id)))
            return slider->getValue();
        throw std::runtime_error (std::string ("not a slider: ") + id);
    }
    // Converts a normalised value to what the control shows, for comparison with Shown.
    double Plain (int index, float normalised) const { return Klavex::toPlainValue (index, normalised); }
};
} // namespace

TEST_F (EditorUndo, ADragIsOneStepAndUndoAndRedoBringItsValuesBackExactly)
{
    Open();
    EXPECT_FALSE (MenuItem (undoItem).isEnabled()) << "nothing to undo yet";
    const auto before = Values();
    Drag (*this, "sld_DelayLevel", { 60, 0 });
    EditorTest::Pump (20);
    const auto after = Values();
    ASSERT_NE (after[Klavex::DelayLevel], before[Klavex::DelayLevel]);
    // A drag made of several moves is merged into one undo step, named after the parameter.
    EXPECT_EQ (History().UndoCount(), 1u) << "four moves, one step";
    EXPECT_EQ (MenuItem (undoItem).getText(), "Undo Delay Level");
    EXPECT_TRUE (MenuItem (undoItem).isEnabled());
    EXPECT_FALSE (MenuItem (redoItem).isEnabled());

    GestureLog log;
    auto& parameter = Parameter ("sld_DelayLevel");
    // GestureLog records what the host would hear from this parameter during undo and redo.
    parameter.addListener (&log);
    ASSERT_TRUE (Undo());
    EditorTest::Pump (30);
    log.ExpectOneGestureAroundTheValues (1);
    EXPECT_EQ (log.events[1].v, before[Klavex::DelayLevel]);
    EXPECT_EQ (Values(), before);
    // Equality is exact: undo restores the normalised value bit for bit, and the slider shows its
    // plain form.
    EXPECT_EQ (Shown ("sld_DelayLevel"), Plain (Klavex::DelayLevel, before[Klavex::DelayLevel])) << "the slider follows";
    EXPECT_EQ (MenuItem (redoItem).getText(), "Redo Delay Level");
    EXPECT_TRUE (MenuItem (redoItem).isEnabled());
    EXPECT_FALSE (MenuItem (undoItem).isEnabled());

    log.events.clear();
    ASSERT_TRUE (Redo());
    EditorTest::Pump (30);
    parameter.removeListener (&log);
    log.ExpectOneGestureAroundTheValues (1);
    EXPECT_EQ (Values(), after);
    EXPECT_EQ (Shown ("sld_DelayLevel"), Plain (Klavex::DelayLevel, after[Klavex::DelayLevel]));
}

TEST_F (EditorUndo, AProgramChangeInTheEditorIsAStepAndComesBackWithItsEdit)
{
    Open();
    const auto stored = Values();
    mouse->click (At ("btn_Treble"));
    EditorTest::Pump (20);
    const auto edited = Values();
    ASSERT_NE (edited, stored);
    mouse->click (At ("btn_Next"));
    EditorTest::Pump (30);
    ASSERT_EQ (processor->getCurrentProgram(), 1);
    const auto next = Values();
    // Two steps: the treble click and the program change.
    EXPECT_EQ (History().UndoCount(), 2u);
    EXPECT_EQ (MenuItem (undoItem).getText(), "Undo Program Change");

    Command ("cmb_FileMenu", undoItem); // from the file menu
    EditorTest::Pump (30);
    EXPECT_EQ (processor->getCurrentProgram(), 0);
    // The "*" after the program name marks the program as edited.
    EXPECT_EQ (Values(), edited) << "the program with the edit it had, not as stored";
    EXPECT_EQ (Programs().getCurrentText(), processor->getProgramName (0) + "*");
    EXPECT_EQ (MenuItem (undoItem).getText(), "Undo Treble");

    Command ("cmb_FileMenu", undoItem);
    EditorTest::Pump (30);
    EXPECT_EQ (Values(), stored);
    EXPECT_EQ (Programs().getCurrentText(), processor->getProgramName (0));

    Command ("cmb_FileMenu", redoItem);
    // Two redos replay the treble click and then the program change, which ends on program 1 as it
    // was.
    Command ("cmb_FileMenu", redoItem);
    EditorTest::Pump (30);
    EXPECT_EQ (processor->getCurrentProgram(), 1);
    EXPECT_EQ (Values(), next);
    EXPECT_EQ (Programs().getCurrentText(), processor->getProgramName (1));
}

TEST_F (EditorUndo, ANewEditDropsRedoAndTheNewest100StepsAreKept)
{
    Open();
    const auto start = Values()[Klavex::Treble];
    for (int i = 1; i <= 105; ++i)
        Command ("btn_Treble", (i % 2 == 1) == (start > 0.5f) ? 0.0 : 1.0); // a click each, on and off
    EXPECT_EQ (History().UndoCount(), 100u);

    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE (Undo());
    EXPECT_EQ (History().RedoCount(), 3u);
    Drag (*this, "sld_DelayTime", { 40, 0 });
    EditorTest::Pump (20);
    EXPECT_EQ (History().RedoCount(), 0u) << "a new edit drops what could have been redone";
    EXPECT_FALSE (MenuItem (redoItem).isEnabled());
    const auto values = Values();
    Redo();
    EXPECT_EQ (Values(), values) << "nothing to redo";
    // 100 - 3 undone + 1 new drag = 98 steps.
    EXPECT_EQ (History().UndoCount(), 98u);

    int undone = 0;
    while (History().UndoCount() > 0 && Undo())
        ++undone;
    EXPECT_EQ (undone, 98);
    EXPECT_FALSE (MenuItem (undoItem).isEnabled());
}

TEST_F (EditorUndo, InitializeProgramIsOneStep)
{
    Open();
    const auto before = Values();
    // Item 1 resets every parameter as one step.
    Command ("cmb_FileMenu", 1); // Initialize Program
    ASSERT_NE (Values(), before) << "the first program is no default sound";
    EXPECT_EQ (History().UndoCount(), 1u);
    EXPECT_EQ (MenuItem (undoItem).getText(), "Undo Initialize Program");
    ASSERT_TRUE (Undo());
    EXPECT_EQ (Values(), before);
}

TEST_F (EditorUndo, TheHistoryOutlivesTheEditor)
{
    Open();
    const auto before = Values();
    Drag (*this, "sld_PhaserRate", { 0, -60 });
    EditorTest::Pump (20);
    // The editor is taken out of the window before it is deleted; the history lives in the
    // processor, so the recreated editor still offers the undo.
    page->removeAllChildren();
    holder.reset();

    holder.reset (processor->createEditor());
    editor = dynamic_cast<KlavexAudioProcessorEditor*> (holder.get());
    page->addAndMakeVisible (*editor);
    EditorTest::Pump (30);
    EXPECT_EQ (MenuItem (undoItem).getText(), "Undo Phaser Rate");
    ASSERT_TRUE (Undo());
    EXPECT_EQ (Values(), before);
}

TEST_F (EditorUndo, HoldingCompareSoundsAndShowsTheStoredProgramAndReleasingBringsBackTheEdit)
{
    Open();
    const int index = Klavex::ReverbLevel;
    const float stored = Values()[index];
    Drag (*this, "sld_ReverbLevel", { 80, 0 });
    mouse->click (At ("btn_Brilliant"));
    EditorTest::Pump (20);
    const auto edited = Values();
    ASSERT_NE (edited[index], stored);
    const auto steps = History().UndoCount();

    GestureLog log;
    Parameter ("sld_ReverbLevel").addListener (&log);
    auto& button = dynamic_cast<SingleFrameImgButton&> (Control ("btn_Compare"));
    // The mouse moves onto the button before pressing, as a real press would.
    mouse->move (At ("btn_Compare"));
    mouse->down (At ("btn_Compare"));
    EditorTest::Pump (30);
    EXPECT_TRUE (processor->isComparing());
    EXPECT_TRUE (button.isHeld());
    // While held, the processor sounds the stored value and the control shows it, but the
    // parameters keep the edit.
    EXPECT_EQ (processor->GetSoundingValue (index), stored);
    EXPECT_EQ (Shown ("sld_ReverbLevel"), Plain (index, stored)) << "held: the control shows the stored value";
    EXPECT_EQ (Values(), edited) << "the parameters keep the edit";

    mouse->up (At ("btn_Compare"));
    EditorTest::Pump (30);
    Parameter ("sld_ReverbLevel").removeListener (&log);
    EXPECT_FALSE (processor->isComparing());
    EXPECT_FALSE (button.isHeld());
    EXPECT_EQ (processor->GetSoundingValue (index), edited[index]);
    EXPECT_EQ (Shown ("sld_ReverbLevel"), Plain (index, edited[index]));
    EXPECT_EQ (Values(), edited);
    // Compare sends no gestures or values to the host and adds no undo step.
    EXPECT_TRUE (log.events.empty()) << "the host hears nothing of compare";
    EXPECT_EQ (History().UndoCount(), steps) << "compare is no undo step";

    // Closed while held, the editor lets go.
    mouse->down (At ("btn_Compare"));
    EXPECT_TRUE (processor->isComparing());
    page->removeAllChildren();
    holder.reset();
    // Destroying the editor while the button is held ends compare.
    EXPECT_FALSE (processor->isComparing());
}
