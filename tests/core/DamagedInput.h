#pragma once

#include "core/UntrustedXml.h"

#include <juce_core/juce_core.h>

#include <random>
#include <string>

// Damaged input for the tests of what the instrument reads from outside.

// `depth` elements, each opened with `open` and closed with `close`, one inside the other.
inline juce::String Nested (int depth, const juce::String& open = "<a>", const juce::String& close = "</a>")
{
    return juce::String::repeatedString (open, depth) + juce::String::repeatedString (close, depth);
}

// Damages a copy of `original` the way files and host blobs get damaged: cut short, bits
// flipped, or an attribute value blown up to a huge size (long numbers, long names).
inline std::string Corrupt (std::string bytes, std::mt19937& random)
{
    auto pick = [&random] (size_t n) { return n == 0 ? size_t (0) : (size_t) (random() % n); };
    switch (random() % 3)
    {
        case 0:
            bytes.resize (pick (bytes.size()));
            break;
        case 1:
            for (int flips = 1 + (int) (random() % 16); --flips >= 0 && ! bytes.empty();)
                bytes[pick (bytes.size())] ^= (char) (1 << (random() % 8));
            break;
        default:
        {
            const auto quote = bytes.find ("=\"", pick (bytes.size()));
            const size_t at = quote == std::string::npos ? pick (bytes.size()) : quote + 2;
            const size_t length = (size_t) 1 << (10 + random() % 11); // 1 KiB .. 1 MiB
            const char* const alphabets[] = { "0123456789", "9", "0123456789.e-+", "abcXYZ <>&\"'" };
            const std::string alphabet = alphabets[random() % 4];
            std::string huge (length, ' ');
            for (auto& c : huge)
                c = alphabet[pick (alphabet.size())];
            bytes.insert (at, huge);
            break;
        }
    }
    return bytes;
}

// `text` with elements nested deep at a random place, past the limit or just below it.
inline std::string NestedDeep (const std::string& text, std::mt19937& random)
{
    const int depths[] = { UntrustedXml::maxDepth - 8, UntrustedXml::maxDepth + 1, 5000, 100000 };
    const auto tags = Nested (depths[random() % std::size (depths)], random() % 2 ? "<Program>" : "<a x='/>'>",
                              random() % 2 ? "</a>" : "");
    return text.substr (0, text.empty() ? 0 : random() % text.size()) + tags.toStdString()
           + text.substr (text.empty() ? 0 : random() % text.size());
}

// One of the ways a file's bytes get damaged.
inline std::string Damaged (const std::string& bytes, std::mt19937& random)
{
    return random() % 3 == 0 ? NestedDeep (bytes, random) : Corrupt (bytes, random);
}
