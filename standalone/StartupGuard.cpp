#include "standalone/StartupGuard.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QelStandalone::StartupGuard
{
namespace
{
int markerFd = -1;
juce::File markerFile;

// True when the open descriptor is still the file at `path` (not one removed meanwhile).
bool IsTheFileAt (int fd, const char* path)
{
    struct stat opened {}, named {};
    return ::fstat (fd, &opened) == 0 && ::stat (path, &named) == 0 && opened.st_dev == named.st_dev
           && opened.st_ino == named.st_ino;
}
} // namespace

bool Begin (const juce::File& marker)
{
    Finish();
    marker.getParentDirectory().createDirectory();
    const auto path = marker.getFullPathName();

    // A copy that finishes its start meanwhile empties and removes its marker: try again on the
    // new file then.
    for (int attempt = 0; attempt < 3; ++attempt)
    {
        const int fd = ::open (path.toRawUTF8(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        if (fd < 0)
            return false;
        if (::flock (fd, LOCK_EX | LOCK_NB) != 0)
        {
            ::close (fd); // another copy is starting right now: its marker is no sign of a crash
            return false;
        }
        if (! IsTheFileAt (fd, path.toRawUTF8()))
        {
            ::close (fd);
            continue;
        }

        struct stat status {};
        const bool leftBehind = ::fstat (fd, &status) == 0 && status.st_size > 0;
        static const char text[] = "starting\n";
        if (::ftruncate (fd, 0) != 0 || ::write (fd, text, sizeof (text) - 1) != (ssize_t) (sizeof (text) - 1))
        {
            ::close (fd);
            return leftBehind;
        }
        markerFd = fd;
        markerFile = marker;
        return leftBehind;
    }
    return false;
}

void Finish()
{
    if (markerFd < 0)
        return;
    // Emptied first: a copy that opened it just before it goes sees a finished start.
    [[maybe_unused]] const int emptied = ::ftruncate (markerFd, 0);
    markerFile.deleteFile();
    ::close (markerFd);
    markerFd = -1;
}
} // namespace QelStandalone::StartupGuard
