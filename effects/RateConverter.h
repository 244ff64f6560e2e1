#pragma once

#include <algorithm>
#include <cstdint>

struct SRC_STATE_tag; // libsamplerate's converter state

// How the instrument reaches a device rate. It computes at 44100 or 48000 Hz only (its tuning
// tables and the sound exist for those two). A whole multiple of either is reached by writing each
// computed pair that many times; any other rate by converting from the nearer of the two.
struct DeviceRatePlan
{
    float internalRate = 44100.0f;
    int holdSamples = 0;   // each computed pair is written holdSamples + 1 times
    bool converts = false; // a RateConverter takes the internal rate to the device rate

    static DeviceRatePlan For (double deviceRate);
};

// Streams stereo audio from one rate to another through libsamplerate's band-limited sinc
// converter, driven by the output: Process fills exactly the frames asked for and pulls from its
// source only the input those frames need. Every buffer is allocated by Prepare; Process neither
// allocates nor locks, and takes any number of frames per call.
//
// Timing: output frame j is the input signal at input frame j x inputRate / outputRate (the filter
// is symmetric, so it adds no delay of its own), but it can only be computed once the input reaches
// a few dozen frames beyond that point. So the source runs that far ahead of the output, and
// whatever happens to the source between two calls (a note played) is heard LatencySamples() later.
class RateConverter
{
public:
    // At most this many input frames are pulled from the source per call of the source.
    static constexpr int maxInputFrames = 256;
    // The output is converted in pieces of at most this many frames.
    static constexpr int maxOutputFrames = 256;

    RateConverter() = default;
    ~RateConverter();
    RateConverter (const RateConverter&) = delete;
    RateConverter& operator= (const RateConverter&) = delete;

    // Builds the converter (allocates: never on the audio thread) and starts it from silence.
    // False, and inactive, when the library refuses the ratio.
    bool Prepare (double inputRate, double outputRate);
    void Release();
    bool IsActive() const noexcept { return converter != nullptr; }
    // How much later than at the source an event is heard, in output frames.
    int LatencySamples() const noexcept { return latency; }
    // Back to silence and to the start, as after Prepare; no allocation.
    void Reset() noexcept;

    // Fills `count` frames of `left` and `right`. `source (float* left, float* right, int frames)`
    // must render the next `frames` input frames (1 to maxInputFrames) into the given arrays.
    template <typename Source>
    void Process (float* left, float* right, int count, Source&& source)
    {
        if (! IsActive())
        {
            std::fill (left, left + count, 0.0f);
            std::fill (right, right + count, 0.0f);
            return;
        }
        while (count > 0)
        {
            const int frames = std::min (count, maxOutputFrames);
            const int needed = InputNeeded (frames);
            if (needed > 0)
            {
                // The converter starts from silence, so that the source's first frame comes out as
                // late as every later one (see LatencySamples).
                const int silent = std::min (needed, leadingSilence);
                std::fill (sourceLeft, sourceLeft + silent, 0.0f);
                std::fill (sourceRight, sourceRight + silent, 0.0f);
                if (needed > silent)
                    source (sourceLeft + silent, sourceRight + silent, needed - silent);
                leadingSilence -= silent;
                Queue (needed);
            }
            const int made = Convert (left, right, frames);
            // The library failed, or takes no more input and makes nothing: silence rather than
            // a loop that never ends.
            if (made < 0 || (made == 0 && needed == 0 && stalled))
            {
                std::fill (left, left + count, 0.0f);
                std::fill (right, right + count, 0.0f);
                return;
            }
            stalled = made == 0;
            left += made;
            right += made;
            count -= made;
        }
    }

private:
    SRC_STATE_tag* converter = nullptr;
    double outputRatio = 1.0; // output frames per input frame, as the library takes it
    double inputPerOutput = 1.0;
    int lookahead = 0;        // input frames beyond an output frame's position that it needs
    int latency = 0;
    int firstSourceFrame = 0; // input frames of silence before the source's first
    std::int64_t produced = 0; // output frames since the start
    std::int64_t rendered = 0; // input frames pulled from the source since the start
    bool stalled = false;      // the last conversion made nothing: pull one more frame
    int leadingSilence = 0;    // of those, still to come

    float sourceLeft[maxInputFrames];
    float sourceRight[maxInputFrames];
    float queued[2 * maxInputFrames];          // interleaved input not yet taken by the library
    int queuedStart = 0, queuedFrames = 0;
    float converted[2 * maxOutputFrames];      // interleaved output of one conversion

    // Input frames to pull now so that the next `frames` output frames can be made.
    int InputNeeded (int frames) noexcept;
    // Appends the frames just rendered into sourceLeft/sourceRight to the queue.
    void Queue (int frames) noexcept;
    // Converts up to `frames` output frames; returns how many it made, or -1 on failure.
    int Convert (float* left, float* right, int frames) noexcept;
};
