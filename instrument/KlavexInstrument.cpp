#include "instrument/KlavexInstrument.h"

// Every change of a parameter, whoever makes it, ends in SetValue (or, for a program's values,
// SetRecalledValue); the sound follows by one of three paths:
//  - effect switches and the amplifier type are queued in the muting system and applied at the
//    bottom of a short fade, so switching never clicks;
//  - the hammer-tip combs and the reverb size rebuild buffers, which happens off the audio thread
//    (ServiceRebuilds);
//  - everything else is a plain setting, applied on the audio thread: at the start of the next
//    block or piece of a block, or at once when MIDI changes it inside a block.

namespace
{
KlavexInstrument* Owner (void* context) { return static_cast<KlavexInstrument*> (context); }
} // namespace

KlavexInstrument::KlavexInstrument()
{
    for (int i = 0; i < Klavex::numParameters; ++i)
        latestValues[(size_t) i].store (Klavex::Parameters[i].defaultValue, std::memory_order_relaxed);
    ConnectMutedRows();
}

bool KlavexInstrument::IsMutedRow (int index) noexcept
{
    return index == Klavex::WahSwitch || index == Klavex::PhaserSwitch || index == Klavex::AmpSwitch
           || index == Klavex::AmpType;
}

bool KlavexInstrument::IsRebuildRow (int index) noexcept
{
    return index == Klavex::HammerTipsHardness || index == Klavex::ReverbSize;
}

float KlavexInstrument::PrepareDeviceRate (double deviceRate)
{
    const auto plan = DeviceRatePlan::For (deviceRate);
    holdSamples = plan.holdSamples;
    // Every buffer of the conversion is made here; the blocks only use them. A rate the library
    // refuses plays unconverted rather than not at all.
    if (plan.converts)
        rateConverter.Prepare (plan.internalRate, deviceRate);
    else
        rateConverter.Release();
    return plan.internalRate;
}

void KlavexInstrument::ResetDSP (float rate, std::unique_ptr<CQelVrk> newEngine)
{
    internalRate = rate;
    engine.ReplaceNow (std::move (newEngine));
    wahWah = std::make_unique<WahWahWrapper> (rate);
    phaser = std::make_unique<CPhaser> (rate);
    ampSim = std::make_unique<AmpSimWrapper> (rate);
    pingPongDelay = std::make_unique<CPingPongDelay> (rate);
    reverb = std::make_unique<FX_Reverb> (rate);
    outputVolume = std::make_unique<SimpleVolumeWithMetering> (rate);
    mutingSystem.Reset (rate); // other threads may be queueing into it: it stays, emptied
    // Values posted for the objects just replaced mean nothing to the new ones; callers re-send.
    pendingValues.TakeMask();
    pendingReleaseAll = false;
    pendingClearEffects = false;
    pendingProgramClear = false;
    programValues.TakeMask();
    engineSwapQueued = false; // its fade left with the muting system, emptied
    // The new engine's hammer combs and the new reverb's lines are built for the latest values.
    RequestRebuild (Klavex::HammerTipsHardness);
    RequestRebuild (Klavex::ReverbSize);
}

void KlavexInstrument::SetValue (int index, float value) noexcept
{
    if (index < 0 || index >= Klavex::numParameters)
        return;
    const float previous = latestValues[(size_t) index].exchange (value, std::memory_order_acq_rel);
    if (IsMutedRow (index))
        QueueMuted (index, value, false);
    else if (IsRebuildRow (index))
    {
        // The same value again (a host or a program recall sending every value) keeps what was
        // built for it: building again empties the hammer combs under ringing strings, at
        // whichever block the service gets to it.
        if (value != previous)
            RequestRebuild (index);
    }
    else
    {
        programValues.Withdraw (index); // a newer value than a recalled program's
        pendingValues.Post (index, value);
    }
}

void KlavexInstrument::SetRecalledValue (int index, float value) noexcept
{
    if (index < 0 || index >= Klavex::numParameters)
        return;
    if (IsMutedRow (index) || IsRebuildRow (index))
        return SetValue (index, value);
    latestValues[(size_t) index].store (value, std::memory_order_release);
    // Applied with the program change (see ApplyRecalledProgram), over any older value.
    pendingValues.Withdraw (index);
    programValues.Post (index, value);
}

void KlavexInstrument::ConnectMutedRows()
{
    // The actions run on the audio thread and write into whichever object the instrument owns then.
    mutingSystem.SetRowAction (wahSwitchRow, [] (void* p, float v) { Owner (p)->wahWah->enabled = v > 0.0f; }, this);
    mutingSystem.SetRowAction (phaserSwitchRow, [] (void* p, float v) { Owner (p)->phaser->bypass = ! (v > 0.0f); }, this);
    mutingSystem.SetRowAction (ampSwitchRow, [] (void* p, float v) { Owner (p)->ampSim->enabled = v > 0.0f; }, this);
    mutingSystem.SetRowAction (ampTypeRow, [] (void* p, float type) { Owner (p)->ampSim->amp.ChangeType (static_cast<int> (type)); }, this);
    mutingSystem.SetRowAction (programEmptyingRow, [] (void* p, float) { Owner (p)->ApplyRecalledProgram(); }, this);
    mutingSystem.SetRowAction (engineSwapRow, [] (void* p, float) { Owner (p)->AdoptRebuiltEngine(); }, this);
}

void KlavexInstrument::QueueMuted (int index, float v, bool now) noexcept
{
    int row = 0;
    float value = v;
    switch (index)
    {
        case Klavex::WahSwitch:    row = wahSwitchRow; break;
        case Klavex::PhaserSwitch: row = phaserSwitchRow; break;
        case Klavex::AmpSwitch:    row = ampSwitchRow; break;
        case Klavex::AmpType:
        {
            row = ampTypeRow;
            value = static_cast<float> (static_cast<int> (Klavex::toPlainValue (Klavex::AmpType, v)));
            break;
        }
        default: return;
    }
    if (now)
        mutingSystem.ApplyNow (row, value);
    else
        mutingSystem.MuteQ (row, value);
}

bool KlavexInstrument::ServiceRebuilds()
{
    const std::uint32_t requests = rebuildRequests.exchange (0, std::memory_order_acq_rel);
    if ((requests & (1u << Klavex::HammerTipsHardness)) != 0)
        if (auto* latest = engine.Latest())
            latest->SetHammerTipsHardness (LatestValue (Klavex::HammerTipsHardness));
    if ((requests & (1u << Klavex::ReverbSize)) != 0 && reverb != nullptr)
        reverb->MakeRevBuffers (FX_Reverb::SizeFactorFor (LatestValue (Klavex::ReverbSize)));
    return requests != 0;
}

void KlavexInstrument::ApplyDirect (int index, float v) noexcept
{
    auto& vrk = *engine.Current();
    const bool on = v > 0.0f;
    const auto& row = Klavex::Parameters[index];
    const float x = row.minValue + v * (row.maxValue - row.minValue);

    switch (index)
    {
        case Klavex::Volume:               outputVolume->SetVolume (v); break;
        case Klavex::Brilliant:            vrk.SetToneSwitch (CQelVrk::ToneSwitch::Brilliant, on); break;
        case Klavex::Treble:               vrk.SetToneSwitch (CQelVrk::ToneSwitch::Treble, on); break;
        case Klavex::Medium:               vrk.SetToneSwitch (CQelVrk::ToneSwitch::Medium, on); break;
        case Klavex::Soft:                 vrk.SetToneSwitch (CQelVrk::ToneSwitch::Soft, on); break;
        case Klavex::CD:                   vrk.SetPickupSelector (CQelVrk::PickupSwitch::CD, on); break;
        case Klavex::AB:                   vrk.SetPickupSelector (CQelVrk::PickupSwitch::AB, on); break;
        case Klavex::Damper:               vrk.SetDamper (v); break;
        case Klavex::StringQuality:        vrk.SetStringQuality (v); break;
        case Klavex::ReleaseLength:        vrk.SetReleaseLength (v); break;
        case Klavex::WoodNoise:            vrk.SetWoodNoise (v); break;
        case Klavex::BridgePickupPosition: vrk.SetBridgePickupPosition (v); break;
        case Klavex::NeckPickupPosition:   vrk.SetNeckPickupPosition (v); break;
        case Klavex::PickupFeedback:       pickupFeedback = 0.05f * v; break;
        case Klavex::WahType:              wahWah->wah.mode = static_cast<int> (x + 1.0f); break;
        case Klavex::WahRateSens:          wahWah->wah.SetRateSens (v); break;
        case Klavex::PhaserRate:           phaser->SetRate (v); break;
        case Klavex::PhaserDepth:          phaser->SetDepth (v); break;
        case Klavex::Overdrive:            ampSim->amp.SetOverdrive (v); break;
        case Klavex::DelayLevel:           pingPongDelay->SetLevel (v); break;
        case Klavex::DelayTime:            pingPongDelay->SetTime (v); break;
        case Klavex::DelayFeedback:        pingPongDelay->SetFeedback (v); break;
        case Klavex::DelaySpread:          pingPongDelay->SetSpread (v); break;
        case Klavex::ReverbLevel:          reverb->SetLevel (v); break;
        case Klavex::ReverbDecay:          reverb->SetDecay (v); break;
        case Klavex::ReverbDamp:           reverb->SetDamping (v); break;
        default: break; // muted and rebuild rows never come here
    }
}

void KlavexInstrument::ApplyPendingChanges() noexcept
{
    if (engine.Latest() != engine.Current() && ! engineSwapQueued)
    {
        // The new engine starts silent, so swapping while strings ring would cut them: then the
        // swap waits for the bottom of a muting fade. Silence cannot click.
        if (IsInaudible())
        {
            AdoptRebuiltEngine();
        }
        else
        {
            mutingSystem.MuteQ (engineSwapRow, 0.0f);
            engineSwapQueued = true;
        }
    }
    auto* vrk = engine.Current();

    if (pendingReleaseAll.exchange (false))
        vrk->AllNotesOff();

    if (pendingClearEffects.exchange (false))
        ClearEffectStates();

    if (pendingProgramClear.exchange (false))
    {
        // Cut while they ring, the echoes and the hall would click, and so would the pickup and
        // tone switches flipping under ringing strings: then both wait for the bottom of the
        // muting fade that the recall's other switches share. Silence cannot click.
        if (IsInaudible())
            ApplyRecalledProgram();
        else
            mutingSystem.MuteQ (programEmptyingRow, 0.0f);
    }

    pendingValues.Drain ([this] (int index, float value) { ApplyDirect (index, value); });
    vrk->BeginBlock();
    ApplyEditorCommands (*vrk);
}

void KlavexInstrument::ApplyEditorCommands (CQelVrk& vrk) noexcept
{
    // SetAftertouch and SetPitchBend recompute every key's pitch from its tuning and both offsets.
    if (pendingAftertouchReset.exchange (false, std::memory_order_acq_rel))
        vrk.SetAftertouch (0.0f);
    if (pendingPitchBendReset.exchange (false, std::memory_order_acq_rel))
        vrk.SetPitchBend (0.0f);
    if (pendingCowbell.exchange (false, std::memory_order_acq_rel))
        vrk.NoteOn (0, 127);
}

bool KlavexInstrument::IsInaudible() const noexcept
{
    return outputVolume->MeterValue() < inaudibleLevel;
}

void KlavexInstrument::AdoptRebuiltEngine() noexcept
{
    engineSwapQueued = false;
    if (! engine.AdoptPending())
        return;
    // A rebuilt engine starts from its construction state: give it every current value.
    for (int i = 0; i < Klavex::numParameters; ++i)
        if (! IsRebuildRow (i) && ! IsMutedRow (i))
            ApplyDirect (i, LatestValue (i));
    engine.Current()->BeginBlock();
}

void KlavexInstrument::ClearEffectStates() noexcept
{
    wahWah->ClearStates();
    ampSim->ClearStates();
    pingPongDelay->Reset();
    reverb->Reset();
}

void KlavexInstrument::ApplyRecalledProgram() noexcept
{
    ClearEffectStates();
    programValues.Drain ([this] (int index, float value) { ApplyDirect (index, value); });
}
