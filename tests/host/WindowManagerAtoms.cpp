/*
 * Interns window-manager atom names on one display connection, opened the first time and kept for
 * the process.
 */
#include "tests/host/WindowManagerAtoms.h"

#include <X11/Xlib.h>

#include <initializer_list>

void CreateWindowManagerAtoms()
{
    static Display* const display = XOpenDisplay (nullptr);
    if (display == nullptr)
        return;
    for (const char* name : { "WM_STATE", "WM_CHANGE_STATE", "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN",
                              "_NET_WM_WINDOW_TYPE", "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW",
                              "_NET_WM_PING" })
        XInternAtom (display, name, False);
    // XInternAtom with False creates each atom that is missing; the sync waits until the server
    // has done so.
    XSync (display, False);
}
