#pragma once

#include <csignal>
#include <sys/fsuid.h>
#include <sys/resource.h>

// Makes every file larger than `bytes` impossible to write while it lives, as a full disk would
// (tests run as root, so file permissions cannot simulate a failing write). Writes past the limit
// fail with EFBIG instead of raising SIGXFSZ.
class FileSizeLimit
{
public:
    explicit FileSizeLimit (rlim_t bytes)
    {
        getrlimit (RLIMIT_FSIZE, &previous);
        previousHandler = std::signal (SIGXFSZ, SIG_IGN);
        rlimit limited = previous;
        limited.rlim_cur = bytes;
        setrlimit (RLIMIT_FSIZE, &limited);
    }

    ~FileSizeLimit()
    {
        setrlimit (RLIMIT_FSIZE, &previous);
        std::signal (SIGXFSZ, previousHandler);
    }

    FileSizeLimit (const FileSizeLimit&) = delete;
    FileSizeLimit& operator= (const FileSizeLimit&) = delete;

private:
    rlimit previous {};
    void (*previousHandler) (int) = SIG_DFL;
};

// File access on this thread judged as an ordinary user's (user and group 65534) while it lives:
// tests run as root, whom file permissions never stop. Threads started meanwhile inherit it, so
// only code that starts none may run under it. Without root privileges it changes nothing, and
// the permissions a test sets apply to its own user anyway.
class AsAnotherUser
{
public:
    AsAnotherUser()
    {
        previousGroup = setfsgid (65534);
        previousUser = setfsuid (65534);
    }

    ~AsAnotherUser()
    {
        setfsuid (static_cast<uid_t> (previousUser));
        setfsgid (static_cast<gid_t> (previousGroup));
    }

    AsAnotherUser (const AsAnotherUser&) = delete;
    AsAnotherUser& operator= (const AsAnotherUser&) = delete;

private:
    int previousUser = 0, previousGroup = 0;
};
