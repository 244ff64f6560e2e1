#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** A click that asks for a context menu: the right button, or Ctrl with any button (JUCE counts
    Ctrl only on macOS). */
inline bool isPopupClick (const juce::ModifierKeys& mods) noexcept
{
    return mods.isPopupMenu() || mods.isCtrlDown();
}
