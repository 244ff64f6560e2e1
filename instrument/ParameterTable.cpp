/*
 * Fills the table the header declares, one row per parameter in the order of the ParameterIndex
 * enum, so Parameters[AmpType] is the cmb_AmpType row, and maps a normalised value onto a row's
 * plain range. Each row gives the ID, the shown name, the default, the minimum, the maximum and a
 * MIDI controller number. The seven rows from StringQuality to PickupFeedback carry -1 as their
 * controller. Every row ends with the same 0, 0, 127 and empty text.
 */
#include "instrument/ParameterTable.h"

namespace Klavex
{
// Rows are positional: inserting or moving one shifts every later index, and ParameterIndex must
// change to match. Only WahType (0 to 3) and AmpType (0 to 4) have a range other than 0 to 1.
const ParamStruct Parameters[numParameters] = {
    { "sld_Volume",               "Volume",                 1.0f, 0.0f, 1.0f,  7, 0, 0, 127, "" },
    { "sld_Damper",               "Damper",                 0.0f, 0.0f, 1.0f,  8, 0, 0, 127, "" },
    { "btn_Brilliant",            "Brilliant",              1.0f, 0.0f, 1.0f, 12, 0, 0, 127, "" },
    { "btn_Treble",               "Treble",                 1.0f, 0.0f, 1.0f, 13, 0, 0, 127, "" },
    { "btn_Medium",               "Medium",                 1.0f, 0.0f, 1.0f, 14, 0, 0, 127, "" },
    { "btn_Soft",                 "Soft",                   1.0f, 0.0f, 1.0f, 15, 0, 0, 127, "" },
    { "btn_CD",                   "C/D",                    1.0f, 0.0f, 1.0f, 16, 0, 0, 127, "" },
    { "btn_AB",                   "A/B",                    1.0f, 0.0f, 1.0f, 17, 0, 0, 127, "" },
    { "sld_StringQuality",        "Strings Quality",        0.5f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "sld_HammerTipsHardness",   "HammerTips Hardness",    0.5f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "sld_ReleaseLength",        "Release Length",         0.5f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "sld_WoodNoise",            "Wood Noise",             0.5f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "sld_BridgePickupPosition", "Bridge Pickup Position", 0.5f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "sld_NeckPickupPosition",   "Neck Pickup Position",   0.5f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "sld_PickupFeedback",       "Pickup Feedback",        0.0f, 0.0f, 1.0f, -1, 0, 0, 127, "" },
    { "btn_WahSwitch",            "WahWah On/Off",          0.0f, 0.0f, 1.0f, 81, 0, 0, 127, "" },
    { "cmb_WahType",              "WahWah Type",            0.0f, 0.0f, 3.0f, 82, 0, 0, 127, "" },
    { "sld_WahRateSens",          "WahWah Rate/Sens",       0.5f, 0.0f, 1.0f, 83, 0, 0, 127, "" },
    { "btn_AmpSwitch",            "Amp On/Off",             0.0f, 0.0f, 1.0f, 84, 0, 0, 127, "" },
    { "cmb_AmpType",              "Amp Type",               0.0f, 0.0f, 4.0f, 85, 0, 0, 127, "" },
    { "sld_Overdrive",            "Amp Overdrive",          0.1f, 0.0f, 1.0f, 86, 0, 0, 127, "" },
    { "btn_PhaserSwitch",         "Phaser On/Off",          0.0f, 0.0f, 1.0f, 87, 0, 0, 127, "" },
    { "sld_PhaserRate",           "Phaser Rate",            0.2f, 0.0f, 1.0f, 88, 0, 0, 127, "" },
    { "sld_PhaserDepth",          "Phaser Depth",           0.9f, 0.0f, 1.0f, 89, 0, 0, 127, "" },
    { "sld_DelayLevel",           "Delay Level",            0.0f, 0.0f, 1.0f, 93, 0, 0, 127, "" },
    { "sld_DelayTime",            "Delay Time",             0.6f, 0.0f, 1.0f, 20, 0, 0, 127, "" },
    { "sld_DelayFeedback",        "Delay Feedback",         0.4f, 0.0f, 1.0f, 21, 0, 0, 127, "" },
    { "sld_DelaySpread",          "Delay Spread",           1.0f, 0.0f, 1.0f, 22, 0, 0, 127, "" },
    { "sld_ReverbLevel",          "Reverb Level",           0.3f, 0.0f, 1.0f, 91, 0, 0, 127, "" },
    { "sld_ReverbDecay",          "Reverb Decay",           0.5f, 0.0f, 1.0f, 23, 0, 0, 127, "" },
    { "sld_ReverbDamp",           "Reverb Damping",         0.5f, 0.0f, 1.0f, 24, 0, 0, 127, "" },
    { "sld_ReverbSize",           "Reverb Size",            0.5f, 0.0f, 1.0f, 25, 0, 0, 127, "" },
};

// Example: AmpType is row 19 with range 0 to 4, so toPlainValue (AmpType, 0.5f) gives 0 + 0.5 * 4
// = 2.0. For any 0-to-1 row the result equals v.
float toPlainValue (int index, float v)
{
    // Nothing checks the index, so it must lie in 0 to 31. v is not clamped, so a v outside 0 to 1
    // gives a value outside the row's range.
    const auto& row = Parameters[index];
    return row.minValue + v * (row.maxValue - row.minValue);
}
} // namespace Klavex
