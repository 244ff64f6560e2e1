/*
 * Undo steps sit in a deque whose back is the next undo, redo steps in a vector whose back is the
 * next redo; Undo and Redo move one step across. Begin and the outermost End fold a group's edits
 * into one Record call.
 */
#include "core/EditHistory.h"

#include <algorithm>
#include <utility>

// A depth of 0 becomes 1, so at least one step is always kept.
EditHistory::EditHistory (std::size_t maximumSteps) : depth (std::max<std::size_t> (1, maximumSteps)) {}

void EditHistory::Record (std::string label, State before, State after)
{
    if (openGroups > 0 || before == after)
        return;
    redoSteps.clear();
    undoSteps.push_back ({ std::move (label), std::move (before), std::move (after) });
    // With depth 100, the 101st step pushes out the oldest.
    while (undoSteps.size() > depth)
        undoSteps.pop_front();
}

void EditHistory::Begin (std::string label, State before)
{
    if (openGroups++ > 0)
        return;
    group.label = std::move (label);
    group.before = std::move (before);
}

void EditHistory::End (State after)
{
    const std::vector<bool> all (after.values.size(), true);
    End (std::move (after), all);
}

void EditHistory::End (State after, const std::vector<bool>& edited)
{
    if (openGroups == 0 || --openGroups > 0)
        return;
    // Values flagged false, or lying beyond the flags, go back to the group's before; after values
    // beyond before's size stay as given.
    for (std::size_t i = 0; i < after.values.size() && i < group.before.values.size(); ++i)
        if (i >= edited.size() || ! edited[i])
            after.values[i] = group.before.values[i];
    // openGroups is already 0 here, so Record does not ignore the group's step.
    Record (std::move (group.label), std::move (group.before), std::move (after));
    group = {};
}

const EditHistory::Step* EditHistory::NextUndo() const noexcept
{
    return undoSteps.empty() ? nullptr : &undoSteps.back();
}

const EditHistory::Step* EditHistory::NextRedo() const noexcept
{
    return redoSteps.empty() ? nullptr : &redoSteps.back();
}

const EditHistory::Step* EditHistory::Undo()
{
    if (openGroups > 0 || undoSteps.empty())
        return nullptr;
    redoSteps.push_back (std::move (undoSteps.back()));
    undoSteps.pop_back();
    return &redoSteps.back();
}

const EditHistory::Step* EditHistory::Redo()
{
    if (openGroups > 0 || redoSteps.empty())
        return nullptr;
    undoSteps.push_back (std::move (redoSteps.back()));
    redoSteps.pop_back();
    return &undoSteps.back();
}

void EditHistory::Clear()
{
    undoSteps.clear();
    redoSteps.clear();
    openGroups = 0;
    group = {};
}
