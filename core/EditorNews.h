#pragma once

#include <atomic>
#include <cstdint>

#include "instrument/ParameterTable.h"

// What the processor has to show in its editor, published for the editor's timer to take: which
// parameter values changed (a bit per parameter), whether the current program changed (its name,
// its place in the list, the editor size it stores), and whether a retuning that showed a wait box
// has ended. Any thread publishes, without waiting, allocating or building text; one reader (the
// editor on the message thread) takes each item once. The values themselves are read from the
// processor when shown, so a value that changes twice before the editor looks is shown once, at
// its latest.
class EditorNews
{
public:
    void ValueChanged (int index) noexcept
    {
        if (index >= 0 && index < Klavex::numParameters)
            changedValues.fetch_or (1u << index, std::memory_order_release);
    }
    void ProgramChanged() noexcept { programChanged.store (true, std::memory_order_release); }
    void RetuningEnded() noexcept { retuningEnded.store (true, std::memory_order_release); }

    std::uint32_t TakeChangedValues() noexcept { return changedValues.exchange (0u, std::memory_order_acq_rel); }
    bool TakeProgramChanged() noexcept { return programChanged.exchange (false, std::memory_order_acq_rel); }
    bool TakeRetuningEnded() noexcept { return retuningEnded.exchange (false, std::memory_order_acq_rel); }

private:
    std::atomic<std::uint32_t> changedValues { 0u };
    std::atomic<bool> programChanged { false };
    std::atomic<bool> retuningEnded { false };
};
