#pragma once

// The 32 parameters: ID, name, default, range and MIDI controller of each; row = parameter index.

namespace Klavex
{
// One row of the parameter table. The three ints and the trailing text travel with every row but
// nothing reads them.
struct ParamStruct
{
    const char* paramID;
    const char* paramName;
    float defaultValue;
    float minValue;
    float maxValue;
    int midiCC;
    int reserved1;
    int reserved2;
    int reserved3;
    const char* reservedText;
};

constexpr int numParameters = 32;

// Row number == processor parameter index.
extern const ParamStruct Parameters[numParameters];

// minValue + v * (maxValue - minValue) of the row.
float toPlainValue (int index, float normalisedValue);

// Row indices used by name in the instrument and the processor.
enum ParameterIndex
{
    Volume, Damper, Brilliant, Treble, Medium, Soft, CD, AB,
    StringQuality, HammerTipsHardness, ReleaseLength, WoodNoise,
    BridgePickupPosition, NeckPickupPosition, PickupFeedback,
    WahSwitch, WahType, WahRateSens,
    AmpSwitch, AmpType, Overdrive,
    PhaserSwitch, PhaserRate, PhaserDepth,
    DelayLevel, DelayTime, DelayFeedback, DelaySpread,
    ReverbLevel, ReverbDecay, ReverbDamp, ReverbSize
};
} // namespace Klavex
