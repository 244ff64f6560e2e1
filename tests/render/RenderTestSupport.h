/*
 * Helpers shared by the render tests. RunTool starts the render executable as a child process and
 * collects its exit code and combined output. WriteMidiFile builds MIDI input, and ReadWav parses
 * the WAV the tool writes into per-channel float samples for checking format fields and signal.
 * RenderFolder gives each test a temporary directory whose data subfolder is seeded with tuning
 * tables produced once per test process. Its Render methods put that data folder and --force ahead
 * of the caller's options. Tests create a RenderFolder, render through it and read files back from
 * it, and the directory is removed when it goes out of scope.
 */
#pragma once

#include <gtest/gtest.h>
#include <juce_audio_basics/juce_audio_basics.h>
#include <juce_core/juce_core.h>

#include "tests/BuildPaths.h"

#include <utility>
#include <vector>

#include <unistd.h>

// Runs the klavex-render executable and inspects what it writes.

struct ToolRun
{
    // Stays -1 when the process cannot be started.
    int exitCode = -1;
    juce::String output; // stdout and stderr together
};

inline ToolRun RunTool (const juce::StringArray& args)
{
    juce::StringArray command { BuildPaths::RenderTool() };
    command.addArray (args);
    juce::ChildProcess process;
    ToolRun run;
    if (! process.start (command, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;
    // Output is read to the end before waiting; the wait is then capped at 60 s.
    run.output = process.readAllProcessOutput();
    process.waitForProcessToFinish (60000);
    run.exitCode = static_cast<int> (process.getExitCode());
    return run;
}

inline juce::File DemoPhrase() { return juce::File (BuildPaths::DemoMidi()); }

// Writes a one-track MIDI file at 120 beats per minute (960 ticks a second) of (seconds, message).
inline bool WriteMidiFile (const juce::File& file, const std::vector<std::pair<double, juce::MidiMessage>>& events)
{
    juce::MidiMessageSequence track;
    for (const auto& [seconds, message] : events)
        track.addEvent (message, seconds * 960.0);
    // Links each note-off to its note-on within the track.
    track.updateMatchedPairs();
    juce::MidiFile midi;
    midi.setTicksPerQuarterNote (480);
    midi.addTrack (track);
    // FileOutputStream appends to an existing file, so any earlier file is deleted first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    return out.openedOk() && midi.writeTo (out);
}

// A WAV file read chunk by chunk, without the code that wrote it.
struct WavFile
{
    int format = 0; // 1 integer PCM, 3 floating point
    int channels = 0;
    int sampleRate = 0;
    int byteRate = 0;
    int blockAlign = 0;
    int bits = 0;
    // One float per frame for each channel, with integer samples scaled into -1..1.
    std::vector<float> left, right;

    size_t Frames() const { return left.size(); }
};

// Format 3 is read as a 4-byte float in host byte order. Otherwise 16-bit samples are divided by
// 32768, and other widths are read as 24-bit little-endian values divided by 8388608. Example:
// bytes FF FF 7F give 8388607, about 0.99999988; bytes 00 00 80 give -8388608, which is -1.0.
inline float DecodeSample (const unsigned char* p, int format, int bits)
{
    if (format == 3)
    {
        float f;
        std::memcpy (&f, p, 4);
        return f;
    }
    if (bits == 16)
        return static_cast<float> (static_cast<int16_t> (p[0] | (p[1] << 8))) / 32768.0f;
    int32_t v = p[0] | (p[1] << 8) | (p[2] << 16);
    // Sign-extends the 24-bit value by subtracting 2^24 when its top bit is set.
    if (v & 0x800000)
        v -= 0x1000000;
    return static_cast<float> (v) / 8388608.0f;
}

// Requires a RIFF/WAVE header whose size field equals the file length minus 8, so truncated files
// and files with trailing bytes are refused. It walks the chunks from offset 12, and "fmt " must
// come before "data". It returns true at the first data chunk, and false if there is none or if
// any chunk runs past the end.
inline bool ReadWav (const juce::File& file, WavFile& wav)
{
    juce::MemoryBlock bytes;
    if (! file.loadFileAsData (bytes) || bytes.getSize() < 12)
        return false;
    const auto* d = static_cast<const unsigned char*> (bytes.getData());
    const auto size = bytes.getSize();
    auto u32 = [d] (size_t at) { return static_cast<uint32_t> (d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) | (d[at + 3] << 24)); };
    auto u16 = [d] (size_t at) { return static_cast<int> (d[at] | (d[at + 1] << 8)); };
    if (std::memcmp (d, "RIFF", 4) != 0 || std::memcmp (d + 8, "WAVE", 4) != 0 || u32 (4) != size - 8)
        return false;

    bool haveFormat = false;
    for (size_t at = 12; at + 8 <= size;)
    {
        const auto length = u32 (at + 4);
        const auto body = at + 8;
        if (body + length > size)
            return false;
        if (std::memcmp (d + at, "fmt ", 4) == 0)
        {
            wav.format = u16 (body);
            wav.channels = u16 (body + 2);
            wav.sampleRate = static_cast<int> (u32 (body + 4));
            wav.byteRate = static_cast<int> (u32 (body + 8));
            wav.blockAlign = u16 (body + 12);
            wav.bits = u16 (body + 14);
            haveFormat = true;
        }
        else if (std::memcmp (d + at, "data", 4) == 0)
        {
            // Only stereo is accepted, and the data length must be a whole number of frames.
            if (! haveFormat || wav.channels != 2 || wav.blockAlign == 0 || length % static_cast<uint32_t> (wav.blockAlign) != 0)
                return false;
            const int width = wav.bits / 8;
            // Frames are blockAlign bytes apart, with the right sample width bytes after the left.
            // For 24-bit stereo, blockAlign is 6 and width is 3.
            for (size_t frame = body; frame < body + length; frame += static_cast<size_t> (wav.blockAlign))
            {
                wav.left.push_back (DecodeSample (d + frame, wav.format, wav.bits));
                wav.right.push_back (DecodeSample (d + frame + width, wav.format, wav.bits));
            }
            return true;
        }
        // Chunks are padded to an even length, so an odd length skips one pad byte.
        at = body + length + (length & 1);
    }
    return false;
}

// Largest absolute sample in [from, to), with to clamped to the vector's size; 0 for an empty
// range.
inline float Peak (const std::vector<float>& samples, size_t from = 0, size_t to = SIZE_MAX)
{
    float peak = 0.0f;
    for (size_t i = from; i < std::min (to, samples.size()); ++i)
        peak = std::max (peak, std::abs (samples[i]));
    return peak;
}

// A folder of its own for each test: the data folder and the files it writes. Data folders start
// with a tuning table measured once for the build, so that not every test waits for it.
class RenderFolder
{
public:
    // The name includes the process ID, and getNonexistentChildFile picks a fresh name if that one
    // exists, so several RenderFolders in one process do not collide.
    RenderFolder()
        : folder (juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("klavex-render-test-" + juce::String (static_cast<int> (::getpid())), "", false))
    {
        folder.createDirectory();
        DataFolder().createDirectory();
        // Only tables that exist are copied; a missing one is left for the tool to produce in this
        // folder.
        for (const auto& tuning : SharedTuningFiles())
            if (tuning.existsAsFile())
                tuning.copyFileTo (DataFolder().getChildFile (tuning.getFileName()));
    }
    // Removes the whole directory, renders included.
    ~RenderFolder() { folder.deleteRecursively(); }

    juce::File File (const juce::String& name) const { return folder.getChildFile (name); }
    juce::File DataFolder() const { return folder.getChildFile ("data"); }

    // Renders `midi` (the demo phrase unless given) with `options` into `name` (replacing an
    // earlier render of that name); the tool's output on failure.
    ToolRun Render (const juce::String& name, juce::StringArray options = {}, const juce::File& midi = DemoPhrase()) const
    {
        // --force is always passed, so rendering the same name again replaces the earlier file.
        // The caller's options follow it.
        juce::StringArray args { "--data-dir", DataFolder().getFullPathName(), "--force" };
        args.addArray (options);
        args.addArray ({ midi.getFullPathName(), File (name).getFullPathName() });
        return RunTool (args);
    }

    // Exit status and readability are non-fatal expectations. On failure the returned WavFile is
    // empty or partial, so callers assert on frame counts before indexing.
    WavFile RenderAndRead (const juce::String& name, const juce::StringArray& options = {},
                           const juce::File& midi = DemoPhrase()) const
    {
        const auto run = Render (name, options, midi);
        EXPECT_EQ (run.exitCode, 0) << run.output;
        WavFile wav;
        EXPECT_TRUE (ReadWav (File (name), wav)) << name;
        return wav;
    }

private:
    juce::File folder;

    // The tables of both internal rates, measured once for the build.
    static juce::Array<juce::File> SharedTuningFiles()
    {
        // A static local initialised by a lambda runs once per test process. The code relies on a
        // --list-programs run leaving the 44100 Hz table in the cache folder, and on a render at
        // 48000 Hz with no tail leaving the other; each run is skipped when its file is already
        // there.
        static const juce::Array<juce::File> files = []
        {
            const juce::File folder (BuildPaths::RenderTestCache());
            const auto at44100 = folder.getChildFile ("VoruvIdorav.bin");
            if (! at44100.existsAsFile())
                RunTool ({ "--data-dir", folder.getFullPathName(), "--list-programs" });
            const auto at48000 = folder.getChildFile ("VoruvIdorav48000.bin");
            if (! at48000.existsAsFile())
                RunTool ({ "--data-dir", folder.getFullPathName(), "--rate", "48000", "--tail", "0",
                           DemoPhrase().getFullPathName(), folder.getChildFile ("tables.wav").getFullPathName() });
            // Both paths are returned whether or not the runs produced them; the constructor
            // copies only those that exist.
            return juce::Array<juce::File> { at44100, at48000 };
        }();
        return files;
    }
};
