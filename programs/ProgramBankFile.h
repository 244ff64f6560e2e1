#pragma once

#include <juce_core/juce_core.h>

#include <memory>

// How a program bank lives on disk; the global options and the standalone program's settings use
// the same helpers. Every write goes to a temporary file beside the target that then replaces it,
// so a crash or a full disk never leaves half a file behind; a target that is a symbolic link is
// written through the link, which stays in place.
namespace ProgramBankFile
{
// The bank's text form: declaration, empty line, two-blank indent, CR LF, attributes wrapped
// past 60 columns. The factory bank resource is laid out the same way.
juce::String ToText (const juce::XmlElement& root);

bool WriteAtomically (const juce::File& target, const void* data, size_t numBytes);
bool WriteXml (const juce::File& target, const juce::XmlElement& root);
// False when `source` cannot be read (or is not a regular file of a bank's size) or `target`
// cannot be written.
bool CopyAtomically (const juce::File& source, const juce::File& target);

enum class Status
{
    readable, // parsed, root tag is ours
    missing,  // no file
    damaged,  // not a regular file, too large, too deeply nested or not well-formed XML
    foreign,  // well-formed XML with another root tag
    noAccess  // a file we are not allowed to read: not damage, so it is left where it is
};

struct Document
{
    Status status = Status::missing;
    std::unique_ptr<juce::XmlElement> root; // only when readable
    juce::String problem;                   // what is wrong, when damaged
};

// The root tag is compared with `tagName` ignoring case.
Document Read (const juce::File& bankFile, const juce::String& tagName);

// Moves an unreadable file out of the way so that nothing written afterwards can destroy it: to
// "<name>.corrupt", or when that is taken to "<name> (2).corrupt", "<name> (3).corrupt" and so on,
// never over an earlier copy (also when another process sets a file aside at the same moment).
// A link is followed: the file it names is moved, beside itself. Returns false when it could not;
// `keptAs`, when given, receives the copy's path.
bool SetAside (const juce::File& file, juce::File* keptAs = nullptr);

// The regular file that `file` names once symbolic links are followed, so that a write replaces
// that file and leaves the link in place (a dangling link gives the file it names); `file` itself
// when it is no link, or a link to a device, a pipe or a folder.
juce::File ResolveLinks (const juce::File& file);

// Whether this process may create files in `folder` (a probe, so that permissions seen through
// any user or capability count).
bool CanWriteInto (const juce::File& folder);

// An exclusive lock on "<file>.lock" beside `file`, taken for a read-change-write of `file` that
// every instance on the machine (other processes, other plug-in instances in this one) does under
// the same lock. Re-entrant on one object. Waits at most `maxWaitMilliseconds` for another
// holder, then goes on without the lock rather than hang the program; also without it when the
// lock file cannot be opened (a read-only folder, where nothing can be written anyway).
class FileLock
{
public:
    explicit FileLock (const juce::File& guardedFile, int maxWaitMilliseconds = 10000);
    ~FileLock();

    // Const, as the framework's scoped locks want it: locking changes no guarded state.
    void enter() const;
    void exit() const;

private:
    const juce::File lockFile;
    const int maxWait;
    juce::CriticalSection threadLock;
    mutable int depth = 0;
    mutable int descriptor = -1;

    JUCE_DECLARE_NON_COPYABLE (FileLock)
};
using ScopedFileLock = juce::GenericScopedLock<FileLock>;

// The C library's leading-integer rule (blanks, sign, digits; 0 when there is no number), with
// values beyond the int range clamped instead of overflowing.
int ParseLeadingInt (const juce::String& text);

// The first child whose "ID" attribute text is `id` in decimal, whatever its tag.
juce::XmlElement* FindChildWithId (const juce::XmlElement& root, int id);

// The ID a new program of this bank gets: the largest program ID plus 1 (0 in a bank without
// programs); false when the largest ID cannot grow.
bool NextFreeId (const juce::XmlElement& root, int& id);

// Gives every program an ID of its own that recall can find: a program keeps the number its "ID"
// reads as unless an earlier program (in file order) has it; then, or when the attribute's text is
// not that number in decimal (missing, "007", "x"), its ID becomes the decimal text of a free
// number (the number read when it is still free, else the next above the largest). Returns
// whether anything changed.
bool RenumberDuplicateIds (juce::XmlElement& root);
} // namespace ProgramBankFile
