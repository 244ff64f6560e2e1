#include "standalone/QuitSignals.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cerrno>
#include <csignal>
#include <ctime>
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

// When the oldest request still unanswered by the message loop was made (monotonic
// milliseconds), or 0; and how long it may stay unanswered before another signal ends the
// program at once, as if no handler were installed (a message thread that hangs must not make
// the program unkillable by the signals a user or a logout sends).
std::atomic<long long> unansweredSince { 0 };
std::atomic<long long> graceMilliseconds { 3000 };
static_assert (std::atomic<long long>::is_always_lock_free, "read by a signal handler");

long long MonotonicMilliseconds()
{
    timespec now {};
    ::clock_gettime (CLOCK_MONOTONIC, &now); // safe in a signal handler
    return static_cast<long long> (now.tv_sec) * 1000 + now.tv_nsec / 1000000 + 1; // never 0
}

extern "C" void RequestQuit (int signalNumber)
{
    const int savedErrno = errno;
    const auto now = MonotonicMilliseconds();
    long long since = 0;
    if (! unansweredSince.compare_exchange_strong (since, now) && now - since >= graceMilliseconds.load())
    {
        struct sigaction action {};
        action.sa_handler = SIG_DFL;
        ::sigemptyset (&action.sa_mask);
        ::sigaction (signalNumber, &action, nullptr);
        ::raise (signalNumber); // delivered when this handler returns
    }
    else if (const int fd = wakeWriteEnd.load(); fd >= 0)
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

void Install (std::function<void()> onQuitRequest, std::chrono::milliseconds unansweredGrace)
{
    Remove();
    graceMilliseconds = unansweredGrace.count();
    unansweredSince = 0;
    if (::pipe2 (wakePipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    juce::LinuxEventLoop::registerFdCallback (wakePipe[0], [onQuitRequest = std::move (onQuitRequest)] (int fd)
    {
        // Signals that came together make one request.
        char bytes[64];
        bool requested = false;
        while (::read (fd, bytes, sizeof (bytes)) > 0)
            requested = true;
        unansweredSince = 0;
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
