/*
 * Records the editor's undo steps and plays them back. CaptureEditState takes the current program
 * number and every parameter value. BeginEditStep and EndEditStep bracket one edit with a capture
 * at each end, together with the marks MarkEditedInStep sets; RecordProgramChange hands a ready
 * before/after pair to the history. UndoEdit and RedoEdit take a step from EditHistory and pass
 * its two sides to RestoreEditState in opposite order. The target side is applied and the other
 * side is only compared with it.
 */
#include "core/PluginProcessor.h"
#include "programs/ProgramManager.h"

#include <algorithm>

// The editor's undo and redo. Steps hold whole states; restoring one touches only what the step
// changed, so a value that a host's automation moved since is left where the host put it.

EditHistory::State KlavexAudioProcessor::CaptureEditState()
{
    EditHistory::State state;
    state.program = getCurrentProgram();
    state.values.reserve ((size_t) Klavex::numParameters);
    for (int i = 0; i < Klavex::numParameters; ++i)
        state.values.push_back (getParameters().getUnchecked (i)->getValue());
    return state;
}

void KlavexAudioProcessor::BeginEditStep (const juce::String& label)
{
    if (! editHistory.IsGroupOpen())
        editedInStep.assign ((size_t) Klavex::numParameters, false);
    editHistory.Begin (label.toStdString(), CaptureEditState());
}

void KlavexAudioProcessor::MarkEditedInStep (int index)
{
    // Outside an open step, or for an index past the marks, a mark is dropped: before any
    // BeginEditStep the vector is empty and nothing is set.
    if (editHistory.IsGroupOpen() && juce::isPositiveAndBelow (index, (int) editedInStep.size()))
        editedInStep[(size_t) index] = true;
}

void KlavexAudioProcessor::EndEditStep()
{
    if (editHistory.IsGroupOpen())
        editHistory.End (CaptureEditState(), editedInStep);
}

void KlavexAudioProcessor::RecordProgramChange (const EditHistory::State& before, const EditHistory::State& after,
                                                const juce::String& label)
{
    editHistory.Record (label.toStdString(), before, after);
}

bool KlavexAudioProcessor::UndoEdit()
{
    const auto* step = editHistory.Undo();
    if (step == nullptr)
        return false;
    RestoreEditState (step->before, step->after);
    return true;
}

bool KlavexAudioProcessor::RedoEdit()
{
    const auto* step = editHistory.Redo();
    if (step == nullptr)
        return false;
    RestoreEditState (step->after, step->before);
    return true;
}

void KlavexAudioProcessor::RestoreEditState (const EditHistory::State& target, const EditHistory::State& other)
{
    EndCompare(); // the restored values are to be heard
    // A target program outside the bank, say -1 with no bank loaded, is not selected again; only
    // the values are restored.
    const bool changesProgram = target.program != other.program && juce::isPositiveAndBelow (target.program, getNumPrograms());
    // As setCurrentProgram does: keys released, and the effects emptied together with the values.
    if (changesProgram)
        instrument.RequestReleaseAll();
    {
        // During a program change the values wait for the recall, as in RecallWith; otherwise the
        // pointer keeps what it held, and it is put back when the block ends.
        const juce::ScopedValueSetter<const KlavexAudioProcessor*> recalling (recallingHere, changesProgram ? this : recallingHere);
        // The shortest side bounds the loop, so a state holding fewer values is never read past
        // its end.
        const auto count = std::min ({ target.values.size(), other.values.size(), (size_t) Klavex::numParameters });
        for (size_t i = 0; i < count; ++i)
        {
            if (target.values[i] == other.values[i])
                continue;
            auto* parameter = getParameters().getUnchecked ((int) i);
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (target.values[i]);
            parameter->endChangeGesture();
        }
    }
    if (! changesProgram)
        return;
    // After the values, in the same order as RecallWith: the bank index, the request to empty the
    // effects, then the editor and host notices.
    if (programManager != nullptr)
        programManager->currentIndex = target.program;
    instrument.RequestProgramClear();
    editorNews.ProgramChanged();
    updateHostDisplay();
}
