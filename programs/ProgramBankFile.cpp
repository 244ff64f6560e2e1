#include "programs/ProgramBankFile.h"

#include "core/UntrustedXml.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <unordered_set>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ProgramBankFile
{
juce::String ToText (const juce::XmlElement& root)
{
    // The framework's default text format is exactly the bank's: UTF-8 declaration followed by
    // an empty line, CR LF line ends, 60-column attribute wrap.
    return root.toString (juce::XmlElement::TextFormat());
}

juce::File ResolveLinks (const juce::File& file)
{
    auto resolved = file;
    for (int i = 0; i < 40 && resolved.isSymbolicLink(); ++i) // the system's own limit on chains
        resolved = resolved.getLinkedTarget();
    // Only a link to a regular file (or to none yet) is followed: one to a device, a pipe or a
    // folder is itself what is set aside or replaced, so that nothing but the user's own file is
    // ever moved or written (a link to /dev/zero must never move the device).
    struct stat info {};
    if (resolved != file && ::stat (resolved.getFullPathName().toRawUTF8(), &info) == 0 && ! S_ISREG (info.st_mode))
        return file;
    return resolved;
}

bool WriteAtomically (const juce::File& link, const void* data, size_t numBytes)
{
    const auto target = ResolveLinks (link);
    juce::TemporaryFile temporary (target, juce::TemporaryFile::useHiddenFile);
    {
        juce::FileOutputStream out (temporary.getFile());
        if (! out.openedOk())
            return false;
        if (numBytes > 0 && ! out.write (data, numBytes))
            return false;
        out.flush(); // syncs to disk, so the rename below never exposes unwritten blocks
        if (out.getStatus().failed())
            return false;
    }
    // The stream does not report a short write of its buffered bytes (a full disk), so the
    // size decides whether the copy is whole.
    if (temporary.getFile().getSize() != static_cast<juce::int64> (numBytes))
        return false;
    return temporary.overwriteTargetFileWithTemporary();
}

bool WriteXml (const juce::File& target, const juce::XmlElement& root)
{
    const auto text = ToText (root).toStdString();
    return WriteAtomically (target, text.data(), text.size());
}

bool CopyAtomically (const juce::File& source, const juce::File& target)
{
    const auto bytes = UntrustedXml::ReadFile (source);
    if (bytes.problem != UntrustedXml::Problem::none)
        return false;
    return WriteAtomically (target, bytes.data.getData(), bytes.data.getSize());
}

Document Read (const juce::File& bankFile, const juce::String& tagName)
{
    Document document;
    auto parsed = UntrustedXml::ParseFile (bankFile);
    auto& root = parsed.root;
    if (parsed.problem == UntrustedXml::Problem::missing)
        return document;
    if (parsed.problem == UntrustedXml::Problem::unreadable)
    {
        document.status = Status::noAccess;
        document.problem = parsed.message;
        return document;
    }
    if (root == nullptr)
    {
        document.status = Status::damaged;
        document.problem = parsed.message;
    }
    else if (! root->getTagName().equalsIgnoreCase (tagName))
        document.status = Status::foreign;
    else
    {
        document.status = Status::readable;
        document.root = std::move (root);
    }
    return document;
}

namespace
{
// rename() that fails with EEXIST rather than replace what stands at `to`. Where the file system
// has no such rename, a hard link (which never replaces either) and an unlink do the same for a
// file; only where neither exists is there a check before a plain rename.
int RenameWithoutReplacing (const char* from, const char* to)
{
    if (::renameat2 (AT_FDCWD, from, AT_FDCWD, to, RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    if (::link (from, to) == 0)
        return ::unlink (from);
    if (errno == EEXIST)
        return -1;
    struct stat info {};
    if (::lstat (to, &info) == 0)
    {
        errno = EEXIST;
        return -1;
    }
    return std::rename (from, to);
}
} // namespace

bool SetAside (const juce::File& file, juce::File* keptAs)
{
    const auto target = ResolveLinks (file);
    for (int number = 1; number < 10000; ++number)
    {
        const auto kept = target.getSiblingFile (target.getFileName()
                                                 + (number == 1 ? juce::String() : " (" + juce::String (number) + ")")
                                                 + ".corrupt");
        // Never over an existing copy, even one another process has just made.
        const auto from = target.getFullPathName(), to = kept.getFullPathName();
        const int result = RenameWithoutReplacing (from.toRawUTF8(), to.toRawUTF8());
        if (result == 0)
        {
            if (keptAs != nullptr)
                *keptAs = kept;
            return true;
        }
        if (errno != EEXIST)
            return false;
    }
    return false;
}

bool CanWriteInto (const juce::File& folder)
{
    return ::faccessat (AT_FDCWD, folder.getFullPathName().toRawUTF8(), W_OK | X_OK, AT_EACCESS) == 0;
}

FileLock::FileLock (const juce::File& guardedFile, int maxWaitMilliseconds)
    : lockFile (guardedFile.getSiblingFile (guardedFile.getFileName() + ".lock")), maxWait (maxWaitMilliseconds)
{
}

FileLock::~FileLock()
{
    if (descriptor >= 0)
        ::close (descriptor);
}

void FileLock::enter() const
{
    threadLock.enter();
    if (depth++ > 0)
        return;
    const auto path = lockFile.getFullPathName();
    descriptor = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
    if (descriptor < 0)
        descriptor = ::open (path.toRawUTF8(), O_RDONLY | O_CLOEXEC);
    if (descriptor < 0)
        return;
    // Polled, so that a holder that never lets go (a hung process) cannot hang this one too.
    const auto giveUpAt = juce::Time::getMillisecondCounter() + static_cast<juce::uint32> (maxWait);
    while (::flock (descriptor, LOCK_EX | LOCK_NB) != 0)
    {
        if (errno != EWOULDBLOCK && errno != EINTR)
            return;
        if (juce::Time::getMillisecondCounter() >= giveUpAt)
            return;
        juce::Thread::sleep (2);
    }
}

void FileLock::exit() const
{
    if (--depth == 0 && descriptor >= 0)
    {
        ::close (descriptor); // lets go of the lock
        descriptor = -1;
    }
    threadLock.exit();
}

int ParseLeadingInt (const juce::String& text)
{
    const long value = std::strtol (text.toRawUTF8(), nullptr, 10);
    if (value > INT_MAX)
        return INT_MAX;
    if (value < INT_MIN)
        return INT_MIN;
    return static_cast<int> (value);
}

juce::XmlElement* FindChildWithId (const juce::XmlElement& root, int id)
{
    const juce::String wanted (id);
    for (auto* child : root.getChildIterator())
        if (child->getStringAttribute ("ID") == wanted)
            return child;
    return nullptr;
}

bool NextFreeId (const juce::XmlElement& root, int& id)
{
    bool any = false;
    int largest = INT_MIN;
    for (auto* program : root.getChildWithTagNameIterator ("Program"))
    {
        any = true;
        largest = std::max (largest, ParseLeadingInt (program->getStringAttribute ("ID")));
    }
    if (! any)
    {
        id = 0;
        return true;
    }
    if (largest == INT_MAX)
        return false; // no larger ID is left
    id = largest + 1;
    return true;
}

bool RenumberDuplicateIds (juce::XmlElement& root)
{
    std::unordered_set<int> taken;
    juce::Array<juce::XmlElement*> homeless;
    bool changed = false;
    int largest = INT_MIN;
    for (auto* program : root.getChildWithTagNameIterator ("Program"))
    {
        const auto text = program->getStringAttribute ("ID");
        const int id = ParseLeadingInt (text);
        largest = std::max (largest, id);
        if (! taken.insert (id).second)
        {
            homeless.add (program);
        }
        else if (text != juce::String (id))
        {
            program->setAttribute ("ID", id); // the number it was listed with, as recall looks for it
            changed = true;
        }
    }
    for (auto* program : homeless)
    {
        if (largest == INT_MAX)
            break; // no number is left above the largest: the rest keep their duplicates
        program->setAttribute ("ID", ++largest);
        changed = true;
    }
    return changed;
}
} // namespace ProgramBankFile
