#include "effects/RateConverter.h"

#include <samplerate.h>

#include <cmath>
#include <cstring>

DeviceRatePlan DeviceRatePlan::For (double deviceRate)
{
    for (const double base : { 48000.0, 44100.0 })
    {
        const double multiple = std::round (deviceRate / base);
        if (multiple >= 1.0 && deviceRate == multiple * base)
            return { static_cast<float> (base), static_cast<int> (multiple) - 1, false };
    }
    if (! (deviceRate > 0.0) || ! std::isfinite (deviceRate))
        return { 44100.0f, 0, false };
    // The nearer by ratio, which is the smaller step of conversion: 44100 below their geometric
    // mean (about 46009 Hz), 48000 above it.
    const bool nearer44100 = deviceRate * deviceRate < 44100.0 * 48000.0;
    return { nearer44100 ? 44100.0f : 48000.0f, 0, true };
}

RateConverter::~RateConverter()
{
    Release();
}

void RateConverter::Release()
{
    if (converter != nullptr)
        src_delete (converter);
    converter = nullptr;
    latency = 0;
}

bool RateConverter::Prepare (double inputRate, double outputRate)
{
    Release();
    if (! (inputRate > 0.0) || ! (outputRate > 0.0) || ! src_is_valid_ratio (outputRate / inputRate))
        return false;
    int error = 0;
    // The medium sinc: 121 dB of signal to noise and 90 % of the band kept (above 19 kHz from
    // 44100 Hz up, the top tenth of the band below the device's Nyquist frequency down), at a third
    // of the best one's cost and delay.
    converter = src_new (SRC_SINC_MEDIUM_QUALITY, 2, &error);
    if (converter == nullptr)
        return false;
    outputRatio = outputRate / inputRate;
    inputPerOutput = inputRate / outputRate;

    // How far the input must run ahead: frames fed one at a time until the first output frame
    // (at input position 0) comes out.
    Reset();
    float in[2] = {}, out[2];
    for (lookahead = 1;; ++lookahead)
    {
        SRC_DATA data {};
        data.data_in = in;
        data.input_frames = 1;
        data.data_out = out;
        data.output_frames = 1;
        data.src_ratio = outputRatio;
        if (src_process (converter, &data) != 0 || lookahead > 1 << 16)
        {
            Release();
            return false;
        }
        if (data.output_frames_gen > 0)
            break;
    }
    // An event between two calls reaches the source at input frame floor((P - 1) x ratio) +
    // lookahead, P being the output frames made so far: on average (lookahead - 0.5) x ratio - 1
    // output frames later than P.
    latency = std::max (0, static_cast<int> (std::lround ((lookahead - 0.5) / inputPerOutput - 1.0)));
    // The source's first frame comes that late too.
    firstSourceFrame = static_cast<int> (std::lround (latency * inputPerOutput));
    Reset();
    return true;
}

void RateConverter::Reset() noexcept
{
    if (converter != nullptr)
        src_reset (converter);
    produced = rendered = 0;
    queuedStart = queuedFrames = 0;
    stalled = false;
    leadingSilence = firstSourceFrame;
}

int RateConverter::InputNeeded (int frames) noexcept
{
    if (queuedStart > 0)
    {
        std::memmove (queued, queued + 2 * queuedStart, sizeof (float) * 2 * static_cast<size_t> (queuedFrames));
        queuedStart = 0;
    }
    // The last frame of this piece lies at input position (produced + frames - 1) x ratio.
    const auto last = static_cast<std::int64_t> (std::floor (static_cast<double> (produced + frames - 1) * inputPerOutput));
    std::int64_t needed = last + lookahead - rendered;
    if (stalled) // the library's position ran a rounding ahead of ours
        needed = std::max<std::int64_t> (needed, 1);
    return static_cast<int> (std::clamp<std::int64_t> (needed, 0, maxInputFrames - queuedFrames));
}

void RateConverter::Queue (int frames) noexcept
{
    float* to = queued + 2 * queuedFrames;
    for (int i = 0; i < frames; ++i)
    {
        to[2 * i] = sourceLeft[i];
        to[2 * i + 1] = sourceRight[i];
    }
    queuedFrames += frames;
    rendered += frames;
}

int RateConverter::Convert (float* left, float* right, int frames) noexcept
{
    SRC_DATA data {};
    data.data_in = queued + 2 * queuedStart;
    data.input_frames = queuedFrames;
    data.data_out = converted;
    data.output_frames = frames;
    data.src_ratio = outputRatio;
    if (converter == nullptr || src_process (converter, &data) != 0)
        return -1;
    queuedStart += static_cast<int> (data.input_frames_used);
    queuedFrames -= static_cast<int> (data.input_frames_used);
    const int made = static_cast<int> (data.output_frames_gen);
    for (int i = 0; i < made; ++i)
    {
        left[i] = converted[2 * i];
        right[i] = converted[2 * i + 1];
    }
    produced += made;
    return made;
}
