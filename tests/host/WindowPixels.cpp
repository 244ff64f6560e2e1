/*
 * Captures a native X window's pixels over one display connection, opened once per process, and
 * counts how many pixels two captures differ by.
 */
#include "tests/host/WindowPixels.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

WindowPixels WindowPixels::Read (void* nativeWindow)
{
    // If opening fails, it stays null and every later read returns an empty capture.
    static Display* const display = XOpenDisplay (nullptr);
    WindowPixels pixels;
    if (display == nullptr || nativeWindow == nullptr)
        return pixels;
    // The pointer carries the X window id, an integer, so it is converted through uintptr_t.
    const auto window = static_cast<Window> (reinterpret_cast<std::uintptr_t> (nativeWindow));
    XWindowAttributes attributes {};
    if (XGetWindowAttributes (display, window, &attributes) == 0)
        return pixels;
    XImage* image = XGetImage (display, window, 0, 0, static_cast<unsigned> (attributes.width),
                               static_cast<unsigned> (attributes.height), AllPlanes, ZPixmap);
    if (image == nullptr)
        return pixels;
    pixels.width = attributes.width;
    pixels.height = attributes.height;
    pixels.rgb.reserve (static_cast<std::size_t> (pixels.width * pixels.height));
    for (int y = 0; y < pixels.height; ++y)
        for (int x = 0; x < pixels.width; ++x)
            pixels.rgb.push_back (static_cast<std::uint32_t> (XGetPixel (image, x, y) & 0xffffff));
    XDestroyImage (image);
    return pixels;
}

int WindowPixels::CountDifferences (const WindowPixels& other) const
{
    // Captures of different sizes count every pixel of this one: a 10 × 20 capture gives 200.
    if (other.width != width || other.height != height)
        return width * height;
    int count = 0;
    for (std::size_t i = 0; i < rgb.size(); ++i)
        count += rgb[i] != other.rgb[i] ? 1 : 0;
    return count;
}
