#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// Reading XML that comes from outside the program: a host's state blob, the program bank, the
// global options, the standalone's settings. Anyone may have written it, so before the
// framework's parser (which recurses once per level of nesting) sees the text, its nesting is
// measured without recursion and anything deeper than `maxDepth` is refused; document type
// declarations (entities that expand, files they name) are refused too. Files are read only when
// they are regular files (a link to one is followed) of at most `maxFileBytes`: a link to a
// device, a pipe or a folder is refused without reading from it.
namespace UntrustedXml
{
// Klavex's own files nest a few levels; a few hundred stays far from any thread's stack limit.
constexpr int maxDepth = 256;

// 10,000 programs take about 25 MB; the margin leaves room for long names and descriptions.
constexpr juce::int64 maxFileBytes = 64 * 1024 * 1024;

enum class Problem
{
    none,
    missing,    // nothing at the path
    unreadable, // there, but not ours to read (permissions, an I/O error)
    damaged     // not a regular file, too large, too deep or not well-formed XML
};

struct Result
{
    std::unique_ptr<juce::XmlElement> root; // only when `problem` is none
    Problem problem = Problem::none;
    juce::String message; // what is wrong, in words for a notice or a log; empty when all is well
};

struct Bytes
{
    juce::MemoryBlock data; // only when `problem` is none
    Problem problem = Problem::none;
    juce::String message;
};

// Reads `file` whole when it is a regular file of at most `limit` bytes.
Bytes ReadFile (const juce::File& file, juce::int64 limit = maxFileBytes);

// Parses text (or UTF-8/UTF-16 bytes with or without a byte-order mark) from outside.
Result Parse (const juce::String& text);
Result Parse (const void* data, size_t numBytes);

// ReadFile, then Parse; messages name the file.
Result ParseFile (const juce::File& file);

// Why the text must not reach the framework's parser, or an empty string when it may.
juce::String CheckMarkup (const juce::String& text);
} // namespace UntrustedXml
