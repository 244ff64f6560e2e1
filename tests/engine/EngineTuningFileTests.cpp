/*
 * Checks how tuning tables are stored and loaded: the file name per rate, the little-endian
 * layout, refusal of damaged or foreign tables, which kinds of file are read, and how the engine
 * constructor uses a valid file, recalibrates and rewrites a bad one, writes nothing without a
 * path, and stops a measurement when asked. The helpers read and write raw bytes so tests can
 * place files TuningFile itself would never write, decode floats whatever the host byte order,
 * compare tables bit for bit and hash a whole file. Each test works in its own TempFolder, removed
 * with everything in it.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>
#include <vector>

#include <sys/stat.h>

#include "EngineTestSupport.h"

using EngineTest::SyntheticTuning;
using EngineTest::TempFolder;

namespace
{
// A missing or unreadable file yields an empty vector.
std::vector<unsigned char> ReadBytes (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

// Replaces any existing file with exactly these bytes, so tests can place files of any length or
// content.
void WriteBytes (const std::string& path, const std::vector<unsigned char>& bytes)
{
    std::ofstream out (path, std::ios::binary);
    out.write (reinterpret_cast<const char*> (bytes.data()), static_cast<std::streamsize> (bytes.size()));
}

// Builds the 32 bits little-endian whatever the host order, then reinterprets them with memcpy;
// offset + 3 must be in range.
float FloatAt (const std::vector<unsigned char>& bytes, std::size_t offset)
{
    const std::uint32_t bits = static_cast<std::uint32_t> (bytes[offset]) | static_cast<std::uint32_t> (bytes[offset + 1]) << 8
                               | static_cast<std::uint32_t> (bytes[offset + 2]) << 16 | static_cast<std::uint32_t> (bytes[offset + 3]) << 24;
    float value = 0.0f;
    std::memcpy (&value, &bits, sizeof value);
    return value;
}

// A calibrated table: adjustments are float sums of 0.1 steps and every string reaches its target.
void ExpectCalibrated (const TuningData& data, float a4)
{
    EXPECT_EQ (data.tuningA4, a4);
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        // Targets are equal-tempered from note 29 up, within one part in ten thousand.
        EXPECT_NEAR (data.targetFreq[k], EngineTest::EqualTempered (29 + k, a4), 1e-4 * data.targetFreq[k]) << "key " << k;
        EXPECT_GE (data.reachedFreq[k], data.targetFreq[k]) << "key " << k;
        float sum = 0.0f;
        int steps = 0;
        // Counts up in 0.1f steps until the sum reaches the adjustment; the sum must then equal it
        // exactly. The 10000-step cap ends the loop for an infinite or huge adjustment.
        while (sum < data.adjustment[k] && steps < 10000)
        {
            sum += 0.1f;
            ++steps;
        }
        // A zero or negative adjustment takes no step and fails here.
        EXPECT_GE (steps, 1) << "key " << k;
        EXPECT_EQ (sum, data.adjustment[k]) << "key " << k << " is not a sum of 0.1 steps";
    }
}

// Compares raw bytes, so NaNs compare by their bits and any padding counts too.
bool SameTable (const TuningData& a, const TuningData& b) { return std::memcmp (&a, &b, sizeof (TuningData)) == 0; }

// 64-bit FNV-1a: each byte is xored in and the hash multiplied by the prime, so files differing in
// any byte almost always hash differently.
std::uint64_t Fnv1a (const std::vector<unsigned char>& bytes)
{
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char b : bytes)
        hash = (hash ^ b) * 0x100000001b3ull;
    return hash;
}
} // namespace

TEST (EngineTuningFile, EachInternalRateHasAFileOfItsOwn)
{
    EXPECT_EQ (TuningFile::FileNameForRate (44100.0f), "VoruvIdorav.bin");
    EXPECT_EQ (TuningFile::FileNameForRate (48000.0f), "VoruvIdorav48000.bin");
}

TEST (EngineTuningFile, FileIsLittleEndianAndRoundTrips)
{
    TempFolder folder;
    const std::string path = folder.File ("VoruvIdorav.bin");
    const TuningData table = SyntheticTuning (440.0f);
    ASSERT_TRUE (TuningFile::Write (path.c_str(), table));

    const auto bytes = ReadBytes (path);
    // 724 bytes fits a four-byte A4 and three arrays of 60 floats; adjustment[0] at 484 means
    // adjustments are the third array.
    ASSERT_EQ (bytes.size(), 724u);
    EXPECT_EQ (bytes[0], 0x00);   // 440.0f is 0x43DC0000
    EXPECT_EQ (bytes[2], 0xDC);
    EXPECT_EQ (bytes[3], 0x43);
    EXPECT_EQ (FloatAt (bytes, 4 + 4 * 59), table.targetFreq[59]);
    EXPECT_EQ (FloatAt (bytes, 484), table.adjustment[0]);

    TuningData loaded;
    ASSERT_TRUE (TuningFile::Read (path.c_str(), 440.0f, loaded));
    EXPECT_TRUE (SameTable (loaded, table));
    // A file stored for another A4 is refused, even half a hertz off.
    EXPECT_FALSE (TuningFile::Read (path.c_str(), 440.5f, loaded)) << "another A4 must not load";
    // Only the finished file remains: the temporary was renamed over it.
    EXPECT_EQ (std::distance (std::filesystem::directory_iterator (folder.path), std::filesystem::directory_iterator()), 1);
}

TEST (EngineTuningFile, UnwritableFolderWritesNothing)
{
    TempFolder folder;
    // The subfolder does not exist, so Write must fail and leave no temporary file behind.
    const std::string path = folder.File ("missing/VoruvIdorav.bin");
    EXPECT_FALSE (TuningFile::Write (path.c_str(), SyntheticTuning (440.0f)));
    EXPECT_TRUE (std::filesystem::is_empty (folder.path));
}

TEST (EngineTuningFile, TablesWithNumbersNoMeasurementGivesAreRefused)
{
    // One damaged number each: what a flipped bit, another program or a full disk leaves.
    struct Case
    {
        const char* name;
        void (*damage) (TuningData&);
    };
    const Case cases[] = {
        { "sign of the first target flipped", [] (TuningData& t) { t.targetFreq[0] = -t.targetFreq[0]; } },
        { "target NaN", [] (TuningData& t) { t.targetFreq[7] = std::nanf (""); } },
        { "target zero", [] (TuningData& t) { t.targetFreq[30] = 0.0f; } },
        { "target infinite", [] (TuningData& t) { t.targetFreq[59] = INFINITY; } },
        { "target a semitone off", [] (TuningData& t) { t.targetFreq[12] *= 1.0595f; } },
        { "target of another key", [] (TuningData& t) { t.targetFreq[40] = t.targetFreq[41]; } },
        { "target's exponent bit flipped", [] (TuningData& t) { t.targetFreq[20] *= 2.0f; } },
        { "adjustment NaN", [] (TuningData& t) { t.adjustment[3] = std::nanf (""); } },
        { "adjustment zero", [] (TuningData& t) { t.adjustment[3] = 0.0f; } },
        { "adjustment negative", [] (TuningData& t) { t.adjustment[50] = -0.1f; } },
        { "adjustment above the target", [] (TuningData& t) { t.adjustment[10] = t.targetFreq[10]; } },
        { "adjustment infinite", [] (TuningData& t) { t.adjustment[0] = INFINITY; } },
        { "reached pitch NaN", [] (TuningData& t) { t.reachedFreq[5] = std::nanf (""); } },
        { "reached pitch below the target", [] (TuningData& t) { t.reachedFreq[5] = 0.9f * t.targetFreq[5]; } },
        { "reached pitch an octave up", [] (TuningData& t) { t.reachedFreq[5] = 2.0f * t.targetFreq[5]; } },
    };
    TempFolder folder;
    const std::string path = folder.File ("VoruvIdorav.bin");
    // Three A4 values make sure the checks follow the requested pitch rather than fixed
    // frequencies.
    for (float a4 : { 430.0f, 440.0f, 450.0f })
    {
        TuningData loaded;
        ASSERT_TRUE (TuningFile::Write (path.c_str(), SyntheticTuning (a4)));
        // The undamaged table loads, so each refusal below is due to its damage.
        ASSERT_TRUE (TuningFile::Read (path.c_str(), a4, loaded)) << "the sound table must load";
        for (const auto& c : cases)
        {
            auto damaged = SyntheticTuning (a4);
            c.damage (damaged);
            ASSERT_TRUE (TuningFile::Write (path.c_str(), damaged));
            // Preset to a different table so the test can see whether a refused Read touched it.
            loaded = SyntheticTuning (a4 + 1.0f);
            EXPECT_FALSE (TuningFile::Read (path.c_str(), a4, loaded)) << c.name << " at A4 = " << a4;
            EXPECT_TRUE (SameTable (loaded, SyntheticTuning (a4 + 1.0f))) << c.name << ": the table in hand was changed";
        }
    }
}

TEST (EngineTuningFile, OnlyRegularFilesAreRead)
{
    // A pipe would make the reader wait for a writer forever; a device would be read as a table.
    TempFolder folder;
    const std::string table = folder.File ("table.bin");
    ASSERT_TRUE (TuningFile::Write (table.c_str(), SyntheticTuning (440.0f)));
    const std::string pipe = folder.File ("pipe.bin");
    ASSERT_EQ (::mkfifo (pipe.c_str(), 0600), 0);
    const std::string link = folder.File ("link.bin");
    std::filesystem::create_symlink (table, link);
    const std::string device = folder.File ("device.bin");
    // A link to a device: following links alone must not admit it.
    std::filesystem::create_symlink ("/dev/zero", device);
    const std::string directory = folder.File ("folder.bin");
    std::filesystem::create_directory (directory);

    TuningData loaded;
    EXPECT_FALSE (TuningFile::Read (pipe.c_str(), 440.0f, loaded));
    EXPECT_FALSE (TuningFile::Read (device.c_str(), 440.0f, loaded));
    EXPECT_FALSE (TuningFile::Read (directory.c_str(), 440.0f, loaded));
    // Links are followed, but the file at the end must be regular.
    EXPECT_TRUE (TuningFile::Read (link.c_str(), 440.0f, loaded)) << "a link to a table is followed";
}

TEST (EngineTuningFile, ValidFileIsUsedUnchangedAtEitherRate)
{
    for (float rate : { 44100.0f, 48000.0f })
    {
        TempFolder folder;
        const std::string path = folder.File ("VoruvIdorav.bin");
        const TuningData table = SyntheticTuning (440.0f);
        TuningFile::Write (path.c_str(), table);
        const auto before = ReadBytes (path);

        CQelVrk engine (rate, 440.0f, path.c_str());
        const auto& vrk = engine.Impl();
        EXPECT_TRUE (SameTable (vrk.tuningData, table));
        // A valid file is left byte for byte as it was.
        EXPECT_EQ (ReadBytes (path), before);
        for (int k = 0; k < Vrkns::kKeyCount; ++k)
        {
            const auto key = static_cast<std::size_t> (k);
            const auto& voices = vrk.voices;
            // Loop length is rate / (target + adjustment) - 1; with the synthetic 10 % adjustment,
            // a 440 Hz key at 44100 Hz gives 44100 / 484 - 1 ≈ 90.12 samples.
            EXPECT_FLOAT_EQ (voices.nominalDelay[key], rate / (table.targetFreq[k] + table.adjustment[k]) - 1.0f);
            // Sixteen times the whole part: 16 * 90 = 1440 for that key.
            EXPECT_EQ (voices.wrapLength[key], 16 * static_cast<int> (voices.nominalDelay[key]));
            EXPECT_EQ (voices.delay[key], voices.nominalDelay[key]);
        }
    }
}

TEST (EngineTuningFile, DamagedOrForeignFilesAreRecalibratedAndRewritten)
{
    // Valid bytes built once in a scratch folder, to derive the damaged variants from.
    const auto valid = [] {
        TempFolder scratch;
        const std::string path = scratch.File ("t.bin");
        TuningFile::Write (path.c_str(), SyntheticTuning (440.0f));
        return ReadBytes (path);
    }();
    auto shorter = valid;
    shorter.pop_back();
    auto longer = valid;
    longer.push_back (0);
    const auto foreign = [] {
        TempFolder scratch;
        const std::string path = scratch.File ("t.bin");
        // A well-formed table stored for A4 441 while the engine asks for 440.
        TuningFile::Write (path.c_str(), SyntheticTuning (441.0f));
        return ReadBytes (path);
    }();
    // The sign bit of the first target (a negative loop length), and a NaN target.
    auto negative = valid;
    // Bytes 4 to 7 hold the first target little-endian, so byte 7's top bit is its sign.
    negative[7] ^= 0x80;
    auto notANumber = valid;
    for (std::size_t i = 0; i < 4; ++i)
        notANumber[4 + 4 * 20 + i] = i < 2 ? 0x00 : (i == 2 ? 0xC0 : 0x7F);

    struct Case { const char* name; const std::vector<unsigned char>* contents; };
    TuningData first;
    bool haveFirst = false;
    for (const Case& c : { Case { "723 bytes", &shorter }, Case { "725 bytes", &longer }, Case { "A4 441", &foreign },
                          Case { "negative target", &negative }, Case { "NaN target", &notANumber }, Case { "missing", nullptr } })
    {
        TempFolder folder;
        const std::string path = folder.File ("VoruvIdorav.bin");
        // The missing case writes nothing, so the constructor finds no file.
        if (c.contents != nullptr)
            WriteBytes (path, *c.contents);

        CQelVrk engine (44100.0f, 440.0f, path.c_str());
        const auto rewritten = ReadBytes (path);
        ASSERT_EQ (rewritten.size(), 724u) << c.name;
        // The 44100 Hz table at A4 = 440, byte for byte the file every earlier version wrote.
        EXPECT_EQ (Fnv1a (rewritten), 0x8065608a5e225dd4ull) << c.name;
        EXPECT_EQ (FloatAt (rewritten, 0), 440.0f) << c.name;
        ExpectCalibrated (engine.Impl().tuningData, 440.0f);
        TuningData stored;
        // The rewritten file must pass Read's own checks and equal the table in use.
        ASSERT_TRUE (TuningFile::Read (path.c_str(), 440.0f, stored)) << c.name;
        EXPECT_TRUE (SameTable (stored, engine.Impl().tuningData)) << c.name << ": file differs from the table in use";
        // Every string plays.
        engine.NoteOn (Vrkns::kFirstKeyNote + 20, 100);
        const float peak = EngineTest::RenderPeak (engine, 4410);
        EXPECT_TRUE (std::isfinite (peak) && peak > 0.0f) << c.name;
        // Calibration is deterministic: every rewrite gives the same table.
        if (haveFirst)
            EXPECT_TRUE (SameTable (engine.Impl().tuningData, first)) << c.name;
        // Every case is compared with the first, so all six rewrites must give one table.
        first = engine.Impl().tuningData;
        haveFirst = true;
    }
}

TEST (EngineTuningFile, NoPathStillCalibratesAndWritesNothing)
{
    TempFolder folder;
    // Moving the working directory into the temporary folder makes any write to an empty or
    // relative path land there, where the final emptiness check catches it.
    const auto previous = std::filesystem::current_path();
    std::filesystem::current_path (folder.path);
    for (const char* path : { static_cast<const char*> (nullptr), "" })
    {
        CQelVrk engine (48000.0f, 432.0f, path);
        ExpectCalibrated (engine.Impl().tuningData, 432.0f);
    }
    std::filesystem::current_path (previous);
    EXPECT_TRUE (std::filesystem::is_empty (folder.path));
}

// A measurement asked to stop, before it starts or while it runs (a whole one takes a second or
// more), stops within a trial or so, builds a whole engine from the bare targets and stores nothing.
TEST (EngineTuningFile, AMeasurementStopsWhenAskedAndStoresNothing)
{
    using Clock = std::chrono::steady_clock;
    // -1 sets the stop flag before construction; 100 asks about 100 ms into the measurement.
    for (const int askAfterMilliseconds : { -1, 100 })
    {
        TempFolder folder;
        const std::string path = folder.File ("VoruvIdorav.bin");
        std::atomic<bool> stop { askAfterMilliseconds < 0 };
        std::unique_ptr<CQelVrk> engine;
        Clock::time_point finished;
        std::thread builder ([&] {
            // A4 441 with no file present forces a measurement, which reads the stop flag through
            // this pointer.
            engine = std::make_unique<CQelVrk> (44100.0f, 441.0f, path.c_str(), nullptr, &stop);
            finished = Clock::now();
        });
        std::this_thread::sleep_for (std::chrono::milliseconds (std::max (0, askAfterMilliseconds)));
        const auto asked = Clock::now();
        stop = true;
        builder.join();

        SCOPED_TRACE (askAfterMilliseconds);
        // In the -1 case the engine may finish before the request is timestamped; the negative
        // duration also passes.
        const double stoppedAfter = std::chrono::duration<double, std::milli> (finished - asked).count();
        EXPECT_LT (stoppedAfter, 500.0);
        const auto& vrk = engine->Impl();
        EXPECT_TRUE (vrk.calibrationCancelled);
        EXPECT_FALSE (std::filesystem::exists (path)) << "a table cut short is never stored";
        for (int k = 0; k < Vrkns::kKeyCount; ++k)
        {
            // Targets still follow A4 441 and every nominal delay is positive, so the engine can
            // play.
            EXPECT_NEAR (vrk.tuningData.targetFreq[k], EngineTest::EqualTempered (29 + k, 441.0f), 1e-4 * vrk.tuningData.targetFreq[k]);
            EXPECT_GT (vrk.voices.nominalDelay[static_cast<std::size_t> (k)], 0.0f);
        }
    }
}
