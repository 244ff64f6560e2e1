#include "TuningFile.h"

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <random>
#include <string>

namespace
{
constexpr std::size_t kFloatCount = sizeof (TuningData) / sizeof (float);
using FileImage = std::array<unsigned char, sizeof (TuningData)>;

// The record is all floats, so it can be walked as one float array.
void CopyFloats (const TuningData& data, float* out) { std::memcpy (out, &data, sizeof (TuningData)); }

FileImage Encode (const TuningData& data)
{
    std::array<float, kFloatCount> values {};
    CopyFloats (data, values.data());
    FileImage image {};
    for (std::size_t n = 0; n < kFloatCount; ++n)
    {
        std::uint32_t bits = 0;
        std::memcpy (&bits, &values[n], sizeof bits);
        for (std::size_t b = 0; b < 4; ++b)
            image[4 * n + b] = static_cast<unsigned char> (bits >> (8 * b));
    }
    return image;
}

TuningData Decode (const FileImage& image)
{
    std::array<float, kFloatCount> values {};
    for (std::size_t n = 0; n < kFloatCount; ++n)
    {
        std::uint32_t bits = 0;
        for (std::size_t b = 0; b < 4; ++b)
            bits |= static_cast<std::uint32_t> (image[4 * n + b]) << (8 * b);
        std::memcpy (&values[n], &bits, sizeof bits);
    }
    TuningData data;
    std::memcpy (&data, values.data(), sizeof (TuningData));
    return data;
}

bool HasPath (const char* path) { return path != nullptr && path[0] != '\0'; }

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
bool Read (const char* path, float tuningA4, TuningData& data)
{
    if (! HasPath (path))
        return false;

    std::FILE* file = std::fopen (path, "rb");
    if (file == nullptr)
        return false;

    // Reading one byte more than expected tells a long file from an exact one.
    std::array<unsigned char, sizeof (TuningData) + 1> bytes {};
    const std::size_t count = std::fread (bytes.data(), 1, bytes.size(), file);
    std::fclose (file);
    if (count != sizeof (TuningData))
        return false;

    FileImage image {};
    std::memcpy (image.data(), bytes.data(), image.size());
    const TuningData loaded = Decode (image);
    if (loaded.tuningA4 != tuningA4)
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
