#pragma once

#include <iterator>

// The instrument's 32 parameters as the manual's table gives them, in order: what hosts must be
// shown. Written out here rather than read from the plug-in's code, so a change there shows.
struct ExpectedParameter
{
    const char* name;
    float defaultValue; // plain value
    float maxValue;     // range 0..maxValue
    bool discrete;      // switches and choice lists step; sliders are continuous
};

// clang-format off
inline const ExpectedParameter expectedParameters[] = {
    { "Volume", 1.0f, 1, false },           { "Damper", 0.0f, 1, false },
    { "Brilliant", 1.0f, 1, true },         { "Treble", 1.0f, 1, true },
    { "Medium", 1.0f, 1, true },            { "Soft", 1.0f, 1, true },
    { "C/D", 1.0f, 1, true },               { "A/B", 1.0f, 1, true },
    { "Strings Quality", 0.5f, 1, false },  { "HammerTips Hardness", 0.5f, 1, false },
    { "Release Length", 0.5f, 1, false },   { "Wood Noise", 0.5f, 1, false },
    { "Bridge Pickup Position", 0.5f, 1, false }, { "Neck Pickup Position", 0.5f, 1, false },
    { "Pickup Feedback", 0.0f, 1, false },  { "WahWah On/Off", 0.0f, 1, true },
    { "WahWah Type", 0.0f, 3, true },       { "WahWah Rate/Sens", 0.5f, 1, false },
    { "Amp On/Off", 0.0f, 1, true },        { "Amp Type", 0.0f, 4, true },
    { "Amp Overdrive", 0.1f, 1, false },    { "Phaser On/Off", 0.0f, 1, true },
    { "Phaser Rate", 0.2f, 1, false },      { "Phaser Depth", 0.9f, 1, false },
    { "Delay Level", 0.0f, 1, false },      { "Delay Time", 0.6f, 1, false },
    { "Delay Feedback", 0.4f, 1, false },   { "Delay Spread", 1.0f, 1, false },
    { "Reverb Level", 0.3f, 1, false },     { "Reverb Decay", 0.5f, 1, false },
    { "Reverb Damping", 0.5f, 1, false },   { "Reverb Size", 0.5f, 1, false },
};
// clang-format on
inline constexpr int numExpected = static_cast<int> (std::size (expectedParameters));

// The row of the parameter with this display name, or -1.
int IndexOfName (const char* name);
