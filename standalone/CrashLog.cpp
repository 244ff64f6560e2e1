#include "standalone/CrashLog.h"

#include <atomic>
#include <csignal>
#include <cstring>
#include <ctime>
#include <execinfo.h>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

namespace QelStandalone::CrashLog
{
namespace
{
constexpr int maxFrames = 128;
constexpr size_t maxPath = 4096;

// Everything the handler reads is filled in before any crash can happen.
struct PreparedState
{
    char logPath[maxPath] {};
    char tempPath[maxPath] {};
    char systemName[256] {};
    long utcOffsetSeconds = 0;
    bool ready = false;
};

PreparedState prepared;

// Output assembled in fixed storage; every "\n" becomes "\r\n" on the way.
struct ReportWriter
{
    int fd = -1;
    char buffer[8192];
    size_t used = 0;
    char last = 0;

    void flush() noexcept
    {
        size_t done = 0;
        while (done < used)
        {
            const auto n = ::write (fd, buffer + done, used - done);
            if (n <= 0)
                break;
            done += (size_t) n;
        }
        used = 0;
    }

    void put (char c) noexcept
    {
        if (used + 2 > sizeof (buffer))
            flush();
        if (c == '\n' && last != '\r')
            buffer[used++] = '\r';
        buffer[used++] = c;
        last = c;
    }

    void text (const char* s) noexcept
    {
        while (*s != 0)
            put (*s++);
    }

    void number (long long value, int minDigits = 1) noexcept
    {
        char digits[24];
        int count = 0;
        const bool negative = value < 0;
        unsigned long long v = negative ? 0ull - (unsigned long long) value : (unsigned long long) value;
        do
        {
            digits[count++] = (char) ('0' + v % 10);
            v /= 10;
        } while (v != 0 || count < minDigits);
        if (negative)
            put ('-');
        while (count > 0)
            put (digits[--count]);
    }
};

// At namespace scope, so the handler needs no guarded first-time initialisation.
ReportWriter reportWriter;

// Days since 1970-01-01 to a civil date (proleptic Gregorian calendar).
void CivilFromDays (long long days, long long& year, int& month, int& day) noexcept
{
    days += 719468;
    const long long era = (days >= 0 ? days : days - 146096) / 146097;
    const long long dayOfEra = days - era * 146097;
    const long long yearOfEra = (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const long long dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const long long mp = (5 * dayOfYear + 2) / 153;
    day = (int) (dayOfYear - (153 * mp + 2) / 5 + 1);
    month = (int) (mp < 10 ? mp + 3 : mp - 9);
    year = yearOfEra + era * 400 + (month <= 2 ? 1 : 0);
}

// The local wall-clock time as "13 Dec 2026 9:41:07".
void WriteLocalTime (ReportWriter& out) noexcept
{
    static const char* const monthNames[] = { "Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                              "Jul", "Aug", "Sep", "Oct", "Nov", "Dec" };
    timespec now {};
    ::clock_gettime (CLOCK_REALTIME, &now);
    const long long local = (long long) now.tv_sec + prepared.utcOffsetSeconds;
    const long long days = (local >= 0 ? local : local - 86399) / 86400;
    const long long secondsOfDay = local - days * 86400;

    long long year = 0;
    int month = 1, day = 1;
    CivilFromDays (days, year, month, day);

    out.number (day);
    out.put (' ');
    out.text (monthNames[month - 1]);
    out.put (' ');
    out.number (year);
    out.put (' ');
    out.number (secondsOfDay / 3600);
    out.put (':');
    out.number ((secondsOfDay / 60) % 60, 2);
    out.put (':');
    out.number (secondsOfDay % 60, 2);
}

const char* SignalName (int signalNumber) noexcept
{
    switch (signalNumber)
    {
        case SIGFPE:  return "SIGFPE (floating-point exception)";
        case SIGILL:  return "SIGILL (illegal instruction)";
        case SIGSEGV: return "SIGSEGV (segmentation fault)";
        case SIGBUS:  return "SIGBUS (bus error)";
        case SIGABRT: return "SIGABRT (abort)";
        case SIGSYS:  return "SIGSYS (bad system call)";
        default:      return "unexpected signal";
    }
}

// The symbolic frames go through an in-memory file first, so their line breaks can be rewritten.
void WriteCallStack (ReportWriter& out) noexcept
{
    void* frames[maxFrames];
    const int count = ::backtrace (frames, maxFrames);

    const int scratch = ::memfd_create ("klavex-crash-frames", 0);
    if (scratch < 0)
        return;

    ::backtrace_symbols_fd (frames, count, scratch);
    ::lseek (scratch, 0, SEEK_SET);

    char chunk[1024];
    for (;;)
    {
        const auto n = ::read (scratch, chunk, sizeof (chunk));
        if (n <= 0)
            break;
        for (ssize_t i = 0; i < n; ++i)
            out.put (chunk[i]);
    }
    ::close (scratch);
}

void CreateParentFolders (const char* path) noexcept
{
    char folder[maxPath];
    const size_t length = ::strlen (path);
    for (size_t i = 1; i < length && i < maxPath; ++i)
    {
        if (path[i] != '/')
            continue;
        ::memcpy (folder, path, i);
        folder[i] = 0;
        ::mkdir (folder, 0755);
    }
}

void CopyPath (char (&destination)[maxPath], const juce::String& source)
{
    juce::zeromem (destination, maxPath);
    source.copyToUTF8 (destination, maxPath - 1);
}

constexpr int crashSignals[] = { SIGFPE, SIGILL, SIGSEGV, SIGBUS, SIGABRT, SIGSYS };

// The thread that crashed first (0: none yet). Only that one writes the report.
std::atomic<pid_t> reportingThread { 0 };
static_assert (std::atomic<pid_t>::is_always_lock_free, "used by a signal handler");

// The handler runs here when the crashing thread's own stack is used up. Only the thread that
// installed the handler (the message thread) has it: the others rarely recurse deeply.
constexpr size_t alternateStackSize = 256 * 1024;
char alternateStack[alternateStackSize];

void HandleCrash (int signalNumber)
{
    pid_t first = 0;
    if (! reportingThread.compare_exchange_strong (first, ::gettid()))
    {
        // Another thread is writing the report and will end the process; returning would only
        // crash again. Should it never get there, end the process after a while.
        for (int i = 0; i < 1000; ++i)
        {
            timespec pause { 0, 10'000'000 };
            ::nanosleep (&pause, nullptr);
        }
        ::_exit (128 + signalNumber);
    }

    WriteReport (signalNumber);

    // End with the same signal, so the parent and the system see the crash as what it was.
    ::signal (signalNumber, SIG_DFL);
    sigset_t unblock;
    ::sigemptyset (&unblock);
    ::sigaddset (&unblock, signalNumber);
    ::sigprocmask (SIG_UNBLOCK, &unblock, nullptr);
    ::raise (signalNumber);
    ::_exit (128 + signalNumber);
}
} // namespace

juce::File DefaultLogFile()
{
    return juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory)
        .getChildFile ("Orvanta").getChildFile ("Klavex").getChildFile ("CrashLog.txt");
}

void Prepare (const juce::File& logFile)
{
    CopyPath (prepared.logPath, logFile.getFullPathName());
    CopyPath (prepared.tempPath, logFile.getSiblingFile ("." + logFile.getFileName() + ".tmp").getFullPathName());
    juce::zeromem (prepared.systemName, sizeof (prepared.systemName));
    juce::SystemStats::getOperatingSystemName().copyToUTF8 (prepared.systemName, sizeof (prepared.systemName) - 1);

    const auto now = std::time (nullptr);
    std::tm local {};
    ::localtime_r (&now, &local);
    prepared.utcOffsetSeconds = local.tm_gmtoff;

    // The first unwind loads the unwinder library; do that now rather than inside the handler.
    void* warmUp[4];
    ::backtrace (warmUp, 4);

    prepared.ready = true;
}

void Install (const juce::File& logFile)
{
    Prepare (logFile);

    stack_t alternate {};
    alternate.ss_sp = alternateStack;
    alternate.ss_size = alternateStackSize;
    ::sigaltstack (&alternate, nullptr);

    // On the alternate stack where there is one; without SA_RESTART, so that system calls are
    // interrupted rather than restarted; the other crash signals wait while the handler runs.
    struct sigaction action {};
    action.sa_handler = HandleCrash;
    action.sa_flags = SA_ONSTACK;
    ::sigemptyset (&action.sa_mask);
    for (const int signalNumber : crashSignals)
        ::sigaddset (&action.sa_mask, signalNumber);
    for (const int signalNumber : crashSignals)
        ::sigaction (signalNumber, &action, nullptr);
}

void WriteReport (int signalNumber) noexcept
{
    if (! prepared.ready)
        return;

    CreateParentFolders (prepared.logPath);
    const int fd = ::open (prepared.tempPath, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0)
        return;

    auto& out = reportWriter;
    out.fd = fd;
    out.used = 0;
    out.last = 0;

    out.text ("Stack trace recorded on ");
    WriteLocalTime (out);
    out.text ("\n");
    out.text ("Operating system: ");
    out.text (prepared.systemName);
    out.text ("\n\n");
    WriteCallStack (out);
    out.text ("\n\n");
    out.text ("The program ended on signal ");
    out.number (signalNumber);
    out.text (": ");
    out.text (SignalName (signalNumber));
    out.text ("\n");
    out.flush();

    const bool written = ::fsync (fd) == 0;
    ::close (fd);
    if (written)
        ::rename (prepared.tempPath, prepared.logPath);
    else
        ::unlink (prepared.tempPath);
}
} // namespace QelStandalone::CrashLog
