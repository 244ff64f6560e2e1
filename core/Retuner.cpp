#include "core/Retuner.h"

void KlavexAudioProcessor::Retuner::run()
{
    // A tuning chosen while a pass runs would otherwise be lost until the next rebuild: pass again
    // until the engine matches the latest choice (and the current processing rate).
    for (;;)
    {
        float tuning, rate;
        {
            const juce::ScopedLock lock (processor.controlLock);
            tuning = processor.globalTuning.load();
            rate = processor.internalSampleRate;
        }
        const auto tuningFile = processor.settingsFolder + "/VoruvIdorav.bin";
        auto newEngine = std::make_unique<CQelVrk> (rate, tuning, tuningFile.toRawUTF8());

        {
            const juce::ScopedLock lock (processor.controlLock);
            if (threadShouldExit())
                return;
            if (tuning != processor.globalTuning.load() || rate != processor.internalSampleRate)
                continue;
            processor.InstallRetunedEngine (std::move (newEngine));
        }
        break;
    }

    processor.ResendAllParameters();
    processor.sendActionMessage ("CloseDialog");
}

void KlavexAudioProcessor::InstallRetunedEngine (std::unique_ptr<CQelVrk> newEngine)
{
    // The combs are rebuilt here, where allocating is allowed; the audio thread applies every
    // other setting when it adopts the engine.
    newEngine->SetHammerTipsHardness (getParameters().getUnchecked (Klavex::HammerTipsHardness)->getValue());
    engine.CollectRetired();
    engine.Publish (std::move (newEngine));
}
