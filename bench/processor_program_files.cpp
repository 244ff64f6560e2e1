// Importing a bank file of 10,000 programs (read, every program checked, added with new IDs and
// numbered names, the bank backed up and written) against loading a bank of that size at
// start-up: the import should cost a small multiple of the load, never grow with the square of
// the count.
//
//   klavex_bench --benchmark_filter='ProgramFiles'
#include "bench/processor_bench_support.h"

#include "programs/ProgramFile.h"
#include "programs/ProgramManager.h"

using namespace ProcessorBench;

namespace
{
constexpr int bankSize = 10000;

// A bank file of `bankSize` programs, the factory programs over and over, all named alike
// ("Funky"): every import numbers every name.
const juce::File& LargeBankFile()
{
    static const DataFolder folder;
    static const juce::File file = [] {
        KlavexAudioProcessor processor (PreparedFolder().Path());
        const auto factory = processor.getProgramManager()->CopyBank();
        juce::XmlElement bank (ProgramFile::bankRootTag);
        bank.setAttribute ("FormatVersion", ProgramFile::formatVersion);
        const int factoryCount = factory->getNumChildElements();
        for (int i = 0; i < bankSize; ++i)
        {
            auto* program = new juce::XmlElement (*factory->getChildElement (i % factoryCount));
            program->setAttribute ("Name", "Funky");
            bank.addChildElement (program);
        }
        const auto target = juce::File (folder.Path()).getChildFile ("Large.klavexbank");
        ProgramFile::Write (target, bank);
        return target;
    }();
    return file;
}

void ProgramFilesImportTenThousand (benchmark::State& state)
{
    const auto& bankFile = LargeBankFile();
    const DataFolder folder;
    KlavexAudioProcessor processor (folder.Path());
    auto& manager = *processor.getProgramManager();
    const auto factory = manager.GetBankFile().loadFileAsString();
    for (auto _ : state)
    {
        state.PauseTiming();
        manager.GetBankFile().replaceWithText (factory);
        manager.LoadProgramBankFromFile();
        state.ResumeTiming();

        const auto contents = ProgramFile::Read (bankFile);
        benchmark::DoNotOptimize (manager.AddPrograms (contents.programs));
    }
    state.counters["programs"] = manager.GetNumPrograms();
}

void ProgramFilesLoadTenThousandAtStart (benchmark::State& state)
{
    const auto& bankFile = LargeBankFile();
    const DataFolder folder;
    KlavexAudioProcessor processor (folder.Path());
    auto& manager = *processor.getProgramManager();
    const auto contents = ProgramFile::Read (bankFile);
    manager.ReplaceBank (contents.programs);
    for (auto _ : state)
        benchmark::DoNotOptimize (manager.LoadProgramBankFromFile());
    state.counters["programs"] = manager.GetNumPrograms();
}
} // namespace

BENCHMARK (ProgramFilesImportTenThousand)->Unit (benchmark::kMillisecond)->Iterations (3);
BENCHMARK (ProgramFilesLoadTenThousandAtStart)->Unit (benchmark::kMillisecond)->Iterations (3);
