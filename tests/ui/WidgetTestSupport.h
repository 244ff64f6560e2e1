#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

// Helpers for widget tests: a page on the (virtual) desktop, real clicks delivered through the
// page's window as the system would deliver them, and message-loop pumping for timers and
// asynchronous messages.
namespace widgettest
{
/** A virtual display has no window manager, so some atoms JUCE sets on a new window do not
    exist; a test program (unlike the application) has no X error handler of its own and Xlib's
    default one would end the run. Such errors are harmless here: ignore them. */
inline void ignoreXErrors()
{
    static const bool installed = [] {
        using Handler = int (*) (void*, void*);
        using SetHandler = Handler (*) (Handler);
        if (auto* x11 = dlopen ("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL))
            if (auto set = reinterpret_cast<SetHandler> (dlsym (x11, "XSetErrorHandler")))
            {
                set ([] (void*, void*) { return 0; });
                return true;
            }
        return false;
    }();
    juce::ignoreUnused (installed);
}

/** A top-level component on the desktop, so widgets on it are showing. */
struct DesktopPage : public juce::Component
{
    DesktopPage (int width, int height)
    {
        ignoreXErrors();
        setBounds (0, 0, width, height);
        setOpaque (true);
        addToDesktop (0);
        setVisible (true);
    }

    ~DesktopPage() override { removeFromDesktop(); }

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colours::darkgrey); }
};

/** Runs the message loop for a while (timers, animations, posted messages). */
inline void pump (int milliseconds)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (milliseconds);
}

/** Mouse press and release at a point of the page, through the page's window. The clicks are
    spaced so that successive calls never count as a double click unless asked. */
class Mouse
{
public:
    explicit Mouse (juce::Component& topLevel) : page (topLevel) {}

    void click (juce::Point<int> where, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier,
                bool asDoubleClick = false)
    {
        time += asDoubleClick ? 50 : 2000;
        down (where, buttons);
        up (where);
    }

    void down (juce::Point<int> where, juce::ModifierKeys buttons = juce::ModifierKeys::leftButtonModifier)
    {
        held = buttons;
        send (where, buttons);
    }

    void drag (juce::Point<int> where) { send (where, held); }

    void up (juce::Point<int> where)
    {
        // The release keeps any keyboard modifier (Ctrl) but no button.
        send (where, held.withoutMouseButtons());
        held = {};
    }

    void move (juce::Point<int> where) { send (where, {}); }

    /** One step of the mouse wheel at a point of the page (upwards for a positive step). */
    void wheel (juce::Point<int> where, float step = 0.25f)
    {
        time += 100;
        juce::MouseWheelDetails details;
        details.deltaX = 0.0f;
        details.deltaY = step;
        details.isReversed = false;
        details.isSmooth = false;
        details.isInertial = false;
        if (auto* peer = page.getPeer())
            peer->handleMouseWheel (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), time, details);
    }

private:
    void send (juce::Point<int> where, juce::ModifierKeys mods)
    {
        time += 10;
        // JUCE takes the keys held (Ctrl, Shift) from the global modifier state, the buttons from the event.
        juce::ModifierKeys::currentModifiers = mods;
        if (auto* peer = page.getPeer())
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, where.toFloat(), mods,
                                    juce::MouseInputSource::defaultPressure, 0.0f, time);
    }

    juce::Component& page;
    juce::ModifierKeys held;
    juce::int64 time = juce::Time::currentTimeMillis();
};

/** A test with a page of the given size on the desktop and a mouse over it; the widgets a test
    puts on the page are taken off before they are destroyed. */
template <int pageWidth = 1024, int pageHeight = 512>
struct PageTest : public ::testing::Test
{
    DesktopPage page { pageWidth, pageHeight };
    Mouse mouse { page };

    void TearDown() override { page.removeAllChildren(); }
};

/** The colour of one pixel of a component as drawn alone. */
inline juce::Colour pixelOf (juce::Component& c, int x, int y)
{
    return c.createComponentSnapshot (c.getLocalBounds(), false).getPixelAt (x, y);
}
} // namespace widgettest
