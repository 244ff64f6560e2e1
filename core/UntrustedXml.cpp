#include "core/UntrustedXml.h"

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace
{
using Pointer = juce::String::CharPointerType;

bool IsNameChar (juce::juce_wchar c)
{
    return juce::CharacterFunctions::isLetterOrDigit (c) || c == '_' || c == '-' || c == ':' || c == '.';
}

bool StartsWith (Pointer p, const char* ascii)
{
    return juce::CharacterFunctions::compareUpTo (p, juce::CharPointer_ASCII (ascii), (int) std::strlen (ascii)) == 0;
}

// Walks the text as the framework's parser does (its grammar, the characters it consumes where
// markup is malformed) but keeps only a count of open elements, so that no element it would
// descend into goes uncounted. Entity references must be complete (the parser would otherwise
// swallow the characters after a broken one, closing tags among them).
class MarkupWalk
{
public:
    explicit MarkupWalk (const juce::String& text) : p (text.getCharPointer()) {}

    // The reason to refuse the text, or empty.
    juce::String Run()
    {
        for (;;)
        {
            if (! SkipBlanks())
                return refusal;
            if (*p == '&')
            {
                if (! Entity())
                    return "holds a broken entity or character reference";
                continue;
            }
            if (*p != '<')
            {
                ++p;
                continue;
            }
            if (p[1] == '/')
            {
                depth = std::max (0, depth - 1);
                if (! SkipPast (">"))
                    return {};
                continue;
            }
            if (p[1] == '!')
            {
                if (! StartsWith (p + 2, "[CDATA["))
                    return "holds a document type or another declaration";
                p += 9;
                if (! SkipPast ("]]>"))
                    return {};
                continue;
            }
            ++p;
            if (! Tag())
                return "is nested deeper than " + juce::String (UntrustedXml::maxDepth) + " levels";
        }
    }

private:
    Pointer p;
    int depth = 0;
    juce::String refusal; // found while skipping blanks

    bool SkipPast (const char* terminator)
    {
        const int at = p.indexOf (juce::CharPointer_ASCII (terminator));
        if (at < 0)
            return false;
        p += at + (int) std::strlen (terminator);
        return true;
    }

    // Blanks, comments and processing instructions, which the parser skips between tokens.
    // False at the end of the text, and at an instruction inside an element: the parser, which
    // steps back over it to read the text after it, would go round in circles.
    bool SkipBlanks()
    {
        for (;;)
        {
            p.incrementToEndOfWhitespace();
            if (*p == 0)
                return false;
            if (*p == '<' && p[1] == '!' && p[2] == '-' && p[3] == '-')
            {
                p += 4;
                if (! SkipPast ("-->"))
                    return false;
                continue;
            }
            if (*p == '<' && p[1] == '?')
            {
                if (depth > 0)
                {
                    refusal = "holds a processing instruction inside an element";
                    return false;
                }
                p += 2;
                if (! SkipPast ("?>"))
                    return false;
                continue;
            }
            return true;
        }
    }

    void SkipName()
    {
        while (IsNameChar (*p))
            ++p;
    }

    // From after the '<' of an opening tag. Where the parser gives up on a tag, the walk goes on
    // from the same character as the parser does. False when the tag opens one level too many.
    bool Tag()
    {
        if (! IsNameChar (*p) && (! SkipBlanks() || ! IsNameChar (*p)))
            return true;
        SkipName();
        for (;;)
        {
            if (! SkipBlanks())
                return true;
            const auto c = *p;
            if (c == '/' && p[1] == '>')
            {
                p += 2;
                return true;
            }
            if (c == '>')
            {
                ++p;
                return ++depth <= UntrustedXml::maxDepth;
            }
            if (! IsNameChar (c))
                return true;
            SkipName();
            if (! SkipBlanks())
                return true;
            if (*p++ != '=' || ! SkipBlanks() || (*p != '"' && *p != '\''))
                return true;
            if (! QuotedValue())
                return true;
        }
    }

    // From the opening quote. False at the end of the text or at a broken reference, which the
    // walk then meets again.
    bool QuotedValue()
    {
        const auto quote = *p;
        ++p;
        for (;;)
        {
            const auto c = *p;
            if (c == 0)
                return false;
            if (c == quote)
            {
                ++p;
                return true;
            }
            if (c == '&')
            {
                if (! Entity())
                    return false; // the walk stops at the same '&'
                continue;
            }
            ++p;
        }
    }

    // From the '&': "&name;", "&#123;" or "&#x1F;", as long as the parser reads them.
    bool Entity()
    {
        auto q = p + 1;
        int length = 0;
        if (*q == '#')
        {
            ++q;
            const bool hex = *q == 'x' || *q == 'X';
            if (hex)
                ++q;
            while (hex ? juce::CharacterFunctions::getHexDigitValue (*q) >= 0 : juce::CharacterFunctions::isDigit (*q))
            {
                ++q;
                ++length;
            }
            if (length > (hex ? 8 : 12))
                return false;
        }
        else
        {
            while (IsNameChar (*q))
            {
                ++q;
                ++length;
            }
        }
        if (length == 0 || *q != ';')
            return false;
        p = q + 1;
        return true;
    }
};

UntrustedXml::Result Refused (UntrustedXml::Problem problem, const juce::String& message)
{
    UntrustedXml::Result result;
    result.problem = problem;
    result.message = message;
    return result;
}

// "<name> cannot be read (<the system's reason>)", for the error just met.
juce::String CannotRead (const juce::String& name) { return name + " cannot be read (" + juce::String (std::strerror (errno)) + ")"; }

juce::String Megabytes (juce::int64 bytes) { return juce::String (bytes / (1024 * 1024)) + " MB"; }
} // namespace

namespace UntrustedXml
{
juce::String CheckMarkup (const juce::String& text)
{
    return MarkupWalk (text).Run();
}

Result Parse (const juce::String& text)
{
    if (const auto problem = CheckMarkup (text); problem.isNotEmpty())
        return Refused (Problem::damaged, "the XML " + problem);
    juce::XmlDocument document (text);
    auto root = document.getDocumentElement();
    if (root == nullptr)
        return Refused (Problem::damaged, "the XML is not well-formed"
                                              + (document.getLastParseError().isNotEmpty() ? " (" + document.getLastParseError() + ")"
                                                                                            : juce::String()));
    Result result;
    result.root = std::move (root);
    return result;
}

Result Parse (const void* data, size_t numBytes)
{
    if (numBytes > static_cast<size_t> (maxFileBytes))
        return Refused (Problem::damaged, "the XML is larger than " + Megabytes (maxFileBytes));
    // Zeros after the bytes: the framework's text decoding looks one byte past a multi-byte
    // character cut off at the end.
    juce::MemoryBlock padded (numBytes + 4, true);
    if (numBytes > 0)
        padded.copyFrom (data, 0, numBytes);
    return Parse (juce::String::createStringFromData (padded.getData(), static_cast<int> (numBytes)));
}

Bytes ReadFile (const juce::File& file, juce::int64 limit)
{
    Bytes bytes;
    auto refuse = [&bytes] (Problem problem, const juce::String& message) {
        bytes.data.reset();
        bytes.problem = problem;
        bytes.message = message;
        return std::move (bytes);
    };
    const auto path = file.getFullPathName();
    const auto name = path.isEmpty() ? juce::String ("(no path)") : path;

    // Looked at before it is opened: opening a device or a pipe may block or have effects.
    struct stat info {};
    if (path.isEmpty() || ::stat (path.toRawUTF8(), &info) != 0)
    {
        if (path.isEmpty() || errno == ENOENT || errno == ENOTDIR)
            return refuse (Problem::missing, name + " does not exist");
        return refuse (Problem::unreadable, CannotRead (name));
    }
    if (S_ISDIR (info.st_mode))
        return refuse (Problem::damaged, name + " is a folder, not a file");
    if (! S_ISREG (info.st_mode))
        return refuse (Problem::damaged, name + " is not a regular file");

    const int fd = ::open (path.toRawUTF8(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return refuse (errno == ENOENT ? Problem::missing : Problem::unreadable,
                       CannotRead (name));
    juce::String problem;
    auto kind = Problem::none;
    if (::fstat (fd, &info) != 0 || ! S_ISREG (info.st_mode)) // replaced since it was looked at
    {
        kind = Problem::damaged;
        problem = name + " is not a regular file";
    }
    else if (info.st_size > limit)
    {
        kind = Problem::damaged;
        problem = name + " is larger than " + Megabytes (limit);
    }
    else
    {
        // Read to the end, but never past the limit: the file may grow meanwhile.
        bytes.data.setSize (static_cast<size_t> (info.st_size));
        size_t filled = 0;
        for (;;)
        {
            if (filled == bytes.data.getSize())
            {
                if (static_cast<juce::int64> (filled) > limit)
                {
                    kind = Problem::damaged;
                    problem = name + " is larger than " + Megabytes (limit);
                    break;
                }
                bytes.data.setSize (filled + 65536);
            }
            const auto count = ::read (fd, static_cast<char*> (bytes.data.getData()) + filled, bytes.data.getSize() - filled);
            if (count < 0 && errno == EINTR)
                continue;
            if (count < 0)
            {
                kind = Problem::unreadable;
                problem = CannotRead (name);
                break;
            }
            if (count == 0)
                break;
            filled += static_cast<size_t> (count);
        }
        bytes.data.setSize (filled);
    }
    ::close (fd);
    if (kind != Problem::none)
        return refuse (kind, problem);
    return bytes;
}

Result ParseFile (const juce::File& file)
{
    auto bytes = ReadFile (file);
    if (bytes.problem != Problem::none)
        return Refused (bytes.problem, bytes.message);
    auto result = Parse (bytes.data.getData(), bytes.data.getSize());
    if (result.problem != Problem::none)
        result.message = file.getFullPathName() + ": " + result.message;
    return result;
}
} // namespace UntrustedXml
