// The undo history's bookkeeping: groups (a drag is one step), the depth limit, redo dropped by a
// new edit, and steps that change nothing.
#include <gtest/gtest.h>

#include "core/EditHistory.h"

namespace
{
// A state whose first value is `v` (program 0, three values).
EditHistory::State At (float v, int program = 0) { return { program, { v, 0.5f, 1.0f } }; }
} // namespace

TEST (EditHistory, AGroupIsOneStepFromItsBeginToItsOutermostEnd)
{
    EditHistory history;
    history.Begin ("Delay Level", At (0.1f));
    history.Record ("Delay Level", At (0.1f), At (0.2f)); // a value inside the drag
    history.Begin ("Delay Time", At (0.2f));              // a second gesture of the same drag
    history.End (At (0.3f));
    EXPECT_TRUE (history.IsGroupOpen());
    EXPECT_EQ (history.Undo(), nullptr) << "no undo while an edit is under way";
    history.End (At (0.4f));

    ASSERT_EQ (history.UndoCount(), 1u);
    const auto* step = history.NextUndo();
    EXPECT_EQ (step->label, "Delay Level");
    EXPECT_EQ (step->before, At (0.1f));
    EXPECT_EQ (step->after, At (0.4f));

    history.End (At (0.9f)); // an end without a begin
    EXPECT_EQ (history.UndoCount(), 1u);
    EXPECT_FALSE (history.IsGroupOpen());
}

// Values changed during a group by others than the edit (a host's automation during a drag) keep
// their values from before in the step, so neither undo nor redo touches them.
TEST (EditHistory, AGroupCountsOnlyTheValuesMarkedAsEdited)
{
    EditHistory history;
    history.Begin ("drag", { 0, { 0.1f, 0.5f, 1.0f } });
    history.End ({ 0, { 0.3f, 0.9f, 0.0f } }, { true, false });
    ASSERT_EQ (history.UndoCount(), 1u);
    EXPECT_EQ (history.NextUndo()->after, EditHistory::State ({ 0, { 0.3f, 0.5f, 1.0f } }))
        << "unmarked values, and values past the marks, as they were";

    history.Begin ("automation only", { 0, { 0.3f, 0.5f, 1.0f } });
    history.End ({ 0, { 0.3f, 0.7f, 1.0f } }, { false, false, false });
    EXPECT_EQ (history.UndoCount(), 1u) << "no step when nothing marked changed";
}

TEST (EditHistory, UndoAndRedoWalkTheStepsAndANewEditDropsTheRedoSide)
{
    EditHistory history;
    history.Record ("a", At (0.0f), At (0.1f));
    history.Record ("b", At (0.1f), At (0.2f));
    history.Record ("program", At (0.2f, 0), At (0.7f, 3));

    const auto* undone = history.Undo();
    ASSERT_NE (undone, nullptr);
    EXPECT_EQ (undone->label, "program");
    EXPECT_EQ (undone->before, At (0.2f, 0));
    EXPECT_EQ (history.Undo()->label, "b");
    EXPECT_EQ (history.NextRedo()->label, "b");
    EXPECT_EQ (history.RedoCount(), 2u);

    const auto* redone = history.Redo();
    ASSERT_NE (redone, nullptr);
    EXPECT_EQ (redone->label, "b");
    EXPECT_EQ (redone->after, At (0.2f));
    EXPECT_EQ (history.NextRedo()->label, "program");

    history.Record ("c", At (0.2f), At (0.3f));
    EXPECT_EQ (history.RedoCount(), 0u);
    EXPECT_EQ (history.Redo(), nullptr);
    EXPECT_EQ (history.NextUndo()->label, "c");
    EXPECT_EQ (history.UndoCount(), 3u);
}

TEST (EditHistory, KeepsTheNewestStepsUpToItsDepth)
{
    EditHistory history;
    ASSERT_EQ (history.Depth(), 100u);
    for (int i = 0; i < 130; ++i)
        history.Record (std::to_string (i), At ((float) i), At ((float) i + 1.0f));
    EXPECT_EQ (history.UndoCount(), 100u);

    std::string oldest;
    int undone = 0;
    while (const auto* step = history.Undo())
    {
        oldest = step->label;
        ++undone;
    }
    EXPECT_EQ (undone, 100);
    EXPECT_EQ (oldest, "30") << "the 30 oldest steps went";
    EXPECT_EQ (history.RedoCount(), 100u);
}

TEST (EditHistory, StepsThatChangeNothingAreNotKept)
{
    EditHistory history;
    history.Record ("click on the same value", At (0.5f), At (0.5f));
    history.Begin ("drag back to where it started", At (0.5f));
    history.End (At (0.5f));
    EXPECT_EQ (history.UndoCount(), 0u);
    EXPECT_EQ (history.NextUndo(), nullptr);
    EXPECT_EQ (history.Undo(), nullptr);

    history.Record ("same values, other program", At (0.5f, 1), At (0.5f, 2));
    EXPECT_EQ (history.UndoCount(), 1u) << "a program change alone is a step";
}
