#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace QelStandalone::QuitSignals
{
namespace
{
constexpr int quitSignals[] = { SIGTERM, SIGINT, SIGHUP };

// The handler only writes a byte into this pipe (safe in a signal handler); the message loop
// watches its other end.
int wakePipe[2] = { -1, -1 };
std::atomic<int> wakeWriteEnd { -1 };
static_assert (std::atomic<int>::is_always_lock_free, "read by a signal handler");

extern "C" void RequestQuit (int)
{
    const int savedErrno = errno;
    if (const int fd = wakeWriteEnd.load(); fd >= 0)
    {
        const char byte = 1;
        [[maybe_unused]] const auto written = ::write (fd, &byte, 1);
    }
    errno = savedErrno;
}

void SetHandler (void (*handler) (int))
{
    struct sigaction action {};
    action.sa_handler = handler;
    action.sa_flags = SA_RESTART;
    ::sigemptyset (&action.sa_mask);
    for (const int signalNumber : quitSignals)
        ::sigaction (signalNumber, &action, nullptr);
}
} // namespace

void Install (std::function<void()> onQuitRequest)
{
    Remove();
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [onQuitRequest = std::move (onQuitRequest)] (int fd)
    {
        // Signals that came together make one request.
        char bytes[64];
        bool requested = false;
        while (::read (fd, bytes, sizeof (bytes)) > 0)
            requested = true;
        if (requested)
            onQuitRequest();
    });
    wakeWriteEnd = wakePipe[1];
    SetHandler (RequestQuit);
}

void Remove()
{
    if (wakePipe[0] < 0)
        return;
    SetHandler (SIG_DFL);
    wakeWriteEnd = -1;
    juce::LinuxEventLoop::unregisterFdCallback (wakePipe[0]);
    ::close (wakePipe[0]);
    ::close (wakePipe[1]);
    wakePipe[0] = wakePipe[1] = -1;
}
} // namespace QelStandalone::QuitSignals
