#include "TuningFile.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using FileImage = std::array<unsigned char, sizeof (TuningData)>;

// Visits the floats of the record in file order.
template <typename Data, typename Visit>
void VisitFloats (Data& data, Visit visit)
{
    visit (data.tuningA4);
    for (auto& value : data.targetFreq)
        visit (value);
    for (auto& value : data.reachedFreq)
        visit (value);
    for (auto& value : data.adjustment)
        visit (value);
}

FileImage Encode (const TuningData& data)
{
    FileImage image {};
    std::size_t offset = 0;
    VisitFloats (data, [&] (float value) {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof bits);
        for (int b = 0; b < 4; ++b)
            image[offset++] = static_cast<unsigned char> (bits >> (8 * b));
    });
    return image;
}

TuningData Decode (const unsigned char* image)
{
    TuningData data;
    std::size_t offset = 0;
    VisitFloats (data, [&] (float& value) {
        std::uint32_t bits = 0;
        for (int b = 0; b < 4; ++b)
            bits |= static_cast<std::uint32_t> (image[offset++]) << (8 * b);
        std::memcpy (&value, &bits, sizeof bits);
    });
    return data;
}

bool HasPath (const char* path) { return path != nullptr && path[0] != '\0'; }

// Whether `value` lies in [low, high]; false for NaN.
bool Within (float value, double low, double high) { return value >= low && value <= high; }

// Whether every number of a table is one a measurement for `tuningA4` gives: each key's target is
// its equal-tempered pitch (within a quarter of a semitone), the adjustment raises it by more
// than nothing and at most half of it, and the pitch reached lies between the target and a
// semitone above. A flipped bit, a sign, zero, infinity or NaN fails: such a table would size
// the strings from nonsense.
bool Plausible (const TuningData& data, float tuningA4)
{
    const double quarterTone = std::pow (2.0, 1.0 / 24.0);
    const double semitone = std::pow (2.0, 1.0 / 12.0);
    for (int k = 0; k < Vrkns::kKeyCount; ++k)
    {
        const double equalTempered = tuningA4 * std::pow (2.0, (Vrkns::kStringNoteOffset + k - 69) / 12.0);
        const float target = data.targetFreq[k];
        if (! Within (target, equalTempered / quarterTone, equalTempered * quarterTone)
            || ! Within (data.adjustment[k], 1.0e-3, 0.5 * target)
            || ! Within (data.reachedFreq[k], target, target * semitone))
            return false;
    }
    return true;
}

// Only a regular file (or a link to one) is opened: opening a pipe would wait for a writer.
// A name no other writer uses at the same time, so that two engines built at once for different
// A4 values never interleave their bytes in one temporary file.
std::string TemporaryNameFor (const char* path)
{
    std::random_device entropy;
    return std::string (path) + ".tmp" + std::to_string (entropy());
}
} // namespace

namespace TuningFile
{
std::string FileNameForRate (float sampleRate)
{
    if (sampleRate == 44100.0f)
        return "VoruvIdorav.bin";
    return "VoruvIdorav" + std::to_string (static_cast<long> (sampleRate)) + ".bin";
}

bool Read (const char* path, float tuningA4, TuningData& data)
{
    if (! HasPath (path))
        return false;

    // Opened without blocking and looked at through the open descriptor: a pipe or a device put
    // in the table's place, even between a look by name and the open, is never read from.
    const int descriptor = ::open (path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (descriptor < 0)
        return false;
    struct stat info {};
    if (::fstat (descriptor, &info) != 0 || ! S_ISREG (info.st_mode))
    {
        ::close (descriptor);
        return false;
    }

    // Reading one byte more than expected tells a long file from an exact one.
    std::array<unsigned char, sizeof (TuningData) + 1> bytes {};
    std::size_t count = 0;
    while (count < bytes.size())
    {
        const auto got = ::read (descriptor, bytes.data() + count, bytes.size() - count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            break;
        count += static_cast<std::size_t> (got);
    }
    ::close (descriptor);
    if (count != sizeof (TuningData))
        return false;

    const TuningData loaded = Decode (bytes.data());
    if (loaded.tuningA4 != tuningA4 || ! Plausible (loaded, tuningA4))
        return false;

    data = loaded;
    return true;
}

bool Write (const char* path, const TuningData& data)
{
    if (! HasPath (path))
        return false;

    const std::string temporary = TemporaryNameFor (path);
    std::FILE* file = std::fopen (temporary.c_str(), "wb");
    if (file == nullptr)
        return false;

    const FileImage image = Encode (data);
    const bool written = std::fwrite (image.data(), 1, image.size(), file) == image.size();
    const bool closed = std::fclose (file) == 0;
    if (! (written && closed) || std::rename (temporary.c_str(), path) != 0)
    {
        std::remove (temporary.c_str());
        return false;
    }
    return true;
}
} // namespace TuningFile
