#include "core/Retuner.h"

#include "engine/TuningFile.h"

void KlavexAudioProcessor::Retuner::run()
{
    // Requests made while a pass runs are served by one more pass.
    while (processor.engineRebuildRequested.exchange (false))
    {
        if (! RebuildEngine())
            return;
        processor.editorNews.RetuningEnded();
    }
}

bool KlavexAudioProcessor::Retuner::RebuildEngine()
{
    // A tuning or rate chosen while an engine is built would otherwise be lost until the next
    // rebuild: build again until the engine matches the latest choice.
    for (;;)
    {
        float tuning, rate;
        {
            const juce::ScopedLock lock (processor.controlLock);
            tuning = processor.globalTuning.load();
            rate = processor.internalSampleRate;
            const auto& latest = processor.instrument.Engines().Latest()->Impl();
            if (latest.sampleRate == rate && latest.tuningA4 == tuning && ! latest.provisionalTuning)
                return true; // already built for it (say, a tuning changed and changed back)
        }
        auto newEngine = std::make_unique<CQelVrk> (rate, tuning, processor.TuningFilePath (rate).toRawUTF8(), nullptr, &stopping);

        const juce::ScopedLock lock (processor.controlLock);
        if (stopping || threadShouldExit())
            return false;
        if (tuning == processor.globalTuning.load() && rate == processor.internalSampleRate)
        {
            processor.InstallRetunedEngine (std::move (newEngine));
            return true;
        }
    }
}

juce::String KlavexAudioProcessor::TuningFilePath (float rate) const
{
    return settingsFolder + "/" + juce::String (TuningFile::FileNameForRate (rate));
}

std::unique_ptr<CQelVrk> KlavexAudioProcessor::BuildEngineForRate (float rate)
{
    const float tuning = globalTuning.load();
    const auto path = TuningFilePath (rate);
    const auto* playing = instrument.Engines().Latest();
    TuningData stored;
    // Measuring a rate's table takes seconds, which would stall a host's prepareToPlay (and its
    // interface) that long. In real time the strings are sized meanwhile from the table in use,
    // a few cents off at the other rate, and the calibrated engine follows from the "Retuner".
    // An offline host, or the first engine of all, waits for the measurement.
    if (playing != nullptr && ! isNonRealtime() && ! TuningFile::Read (path.toRawUTF8(), tuning, stored))
    {
        const TuningData provisional = playing->Impl().tuningData;
        RequestEngineRebuild();
        return std::make_unique<CQelVrk> (rate, tuning, path.toRawUTF8(), &provisional);
    }
    return std::make_unique<CQelVrk> (rate, tuning, path.toRawUTF8());
}

void KlavexAudioProcessor::RequestEngineRebuild()
{
    engineRebuildRequested = true;
    if (retuner != nullptr)
        retuner->startThread();
}

void KlavexAudioProcessor::InstallRetunedEngine (std::unique_ptr<CQelVrk> newEngine)
{
    // The combs are rebuilt here, where allocating is allowed; the audio thread applies every
    // other setting when it adopts the engine.
    newEngine->SetHammerTipsHardness (instrument.LatestValue (Klavex::HammerTipsHardness));
    instrument.Engines().CollectRetired();
    instrument.Engines().Publish (std::move (newEngine));
}
