#pragma once

// A virtual display without a window manager lacks the atoms that a window manager would have
// made (the window state among them). JUCE looks them up without creating them and asks for a
// window's state with the missing atom; with two copies of JUCE in one process (the host's and the
// plug-in's) the X error handler that would ignore the failure can be the default one, which ends
// the process. Creating the atoms first, as a desktop's window manager does, keeps such a display
// like a desktop. The connection stays open for the program's life, so the atoms stay.
void CreateWindowManagerAtoms();
