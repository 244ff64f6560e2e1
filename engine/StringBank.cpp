/*
 * Gives each key's string loop its stiffness from Vrkns::StringsProperties at construction. Build
 * sizes and silences one key's loop, and ShortenAll recomputes every key's delay in vector steps.
 */
#include "StringBank.h"

#include <algorithm>

StringBank::StringBank()
{
    // A zero loss coefficient pairs with a complement of one, the same pair SetLoss (key, 0)
    // stores.
    lossCoefComplement.fill (1.0f);
    for (std::size_t k = 0; k < Vrkns::StringsProperties.size(); ++k)
    {
        dispersionStages[k] = Vrkns::StringsProperties[k].stages;
        dispersionCoef[k] = Vrkns::StringsProperties[k].coef;
    }
}

void StringBank::Build (int key, float sampleRate, float frequency)
{
    const auto k = static_cast<std::size_t> (key);
    nominalDelay[k] = StringLoop::NominalDelay (sampleRate, frequency);
    wrapLength[k] = StringLoop::WrapLength (nominalDelay[k]);
    // The assign allocates, so Build belongs off the audio thread.
    buffer[k].assign (static_cast<std::size_t> (wrapLength[k]) + 1, 0.0f);
    // Clear leaves the delay alone, so it is reset to the unshortened length here.
    delay[k] = nominalDelay[k];
    Clear (key);
}

void StringBank::Clear (int key)
{
    const auto k = static_cast<std::size_t> (key);
    std::fill (buffer[k].begin(), buffer[k].end(), 0.0f);
    writePos[k] = 0;
    interpState[k] = 0.0f;
    lossState[k] = 0.0f;
    for (auto& states : dispersionState)
        states[k] = 0.0f;
}

void StringBank::ShortenAll (const PerKey<float>& ownShortening, float pitchShortening, float pressureShortening)
{
    using namespace Lanes;
    const Float4 pitch = Broadcast (pitchShortening);
    const Float4 pressure = Broadcast (pressureShortening);
    // The padding keys that never sound are stepped as well, so no partial vector remains.
    for (std::size_t first = 0; first < delay.size(); first += kWidth)
        Store (&delay[first], StringLoop::Shortened (Load (&nominalDelay[first]), (Load (&ownShortening[first]) + pitch) + pressure));
}
