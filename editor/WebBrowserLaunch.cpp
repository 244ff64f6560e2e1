#include "editor/WebBrowserLaunch.h"

#include <cerrno>
#include <string>
#include <sys/wait.h>
#include <unistd.h>

namespace Klavex
{
bool OpenInWebBrowser (const juce::String& url)
{
    // Everything the children need is made before they exist: after a fork only calls that are
    // safe in a copy of a threaded process are made.
    const std::string address = url.toStdString();
    const char* const browsers[] = { "xdg-open", "x-www-browser", "firefox", "chromium" };

    const pid_t middle = ::fork();
    if (middle < 0)
        return false;
    if (middle == 0)
    {
        ::setsid();
        if (::fork() == 0)
        {
            for (const char* browser : browsers)
            {
                const char* const argv[] = { browser, address.c_str(), nullptr };
                ::execvp (browser, const_cast<char* const*> (argv));
            }
            ::_exit (127);
        }
        ::_exit (0); // the browser is handed to the system, which waits for it
    }

    int status = 0;
    while (::waitpid (middle, &status, 0) < 0 && errno == EINTR)
    {
    }
    return WIFEXITED (status) && WEXITSTATUS (status) == 0;
}
} // namespace Klavex
