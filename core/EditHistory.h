#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <vector>

// The editor's undo and redo history: the user's finished edits, each as the state before and
// after it, where a state is the selected program's number and every parameter's value. It only
// keeps the steps; applying one is the caller's work. Message thread only: the audio thread never
// reaches it.
//
// A drag is one step: Begin takes the state when the first of its gestures opens, End the state
// when the last one closes, however many values came in between. Steps that change nothing are
// not kept, a new step drops whatever could have been redone, and past the depth the oldest step
// goes.
class EditHistory
{
public:
    struct State
    {
        int program = -1;          // the selected program's number (-1: none)
        std::vector<float> values; // every parameter's normalised value, in parameter order

        bool operator== (const State& other) const { return program == other.program && values == other.values; }
        bool operator!= (const State& other) const { return ! (*this == other); }
    };

    struct Step
    {
        std::string label; // what the step did, for "Undo <label>"
        State before, after;
    };

    static constexpr std::size_t defaultDepth = 100;

    explicit EditHistory (std::size_t depth = defaultDepth);

    // A finished edit. Inside an open group it is part of the group's step (the group's own states
    // hold it), so nothing is recorded for it alone.
    void Record (std::string label, State before, State after);

    // Opens a group (nested calls count): everything until the matching End is one step, from
    // `before` here to the `after` given to the outermost End. An End without an open group is
    // ignored.
    void Begin (std::string label, State before);
    void End (State after);
    // As End, counting only the values marked in `edited` (one flag per value): the others keep
    // their `before` values in the step, so that what changed them meanwhile (a host's automation
    // during a drag) is no part of it and an undo leaves them alone.
    void End (State after, const std::vector<bool>& edited);
    bool IsGroupOpen() const noexcept { return openGroups > 0; }

    // The steps an Undo or a Redo would take, or null. Valid until the history changes.
    const Step* NextUndo() const noexcept;
    const Step* NextRedo() const noexcept;

    // Moves the next step to the other side and returns it, or null when there is none or a group
    // is open (an edit under way is no finished step). The caller restores the returned step's
    // `before` (Undo) or `after` (Redo). Valid until the history changes.
    const Step* Undo();
    const Step* Redo();

    void Clear();

    std::size_t UndoCount() const noexcept { return undoSteps.size(); }
    std::size_t RedoCount() const noexcept { return redoSteps.size(); }
    std::size_t Depth() const noexcept { return depth; }

private:
    std::size_t depth;
    std::deque<Step> undoSteps; // oldest first
    std::vector<Step> redoSteps; // the next one to redo last
    int openGroups = 0;
    Step group; // the open group's label and `before`
};
