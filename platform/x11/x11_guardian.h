// The guardian of the screen mode: a process of its own that puts the
// desktop's screen layout back when the show's process ends without doing
// so itself (x11_guardian.cpp). Xlib and RandR alone: no SDL call.
#pragma once

// Forks the guardian. Once per process, while the process has one thread
// and no X connection; without it the show runs as before.
void X11StartGuardian();

// Tells the guardian the screen size the show asks for, or 0 x 0 when the
// desktop mode is back. The first call waits until the guardian has read
// the desktop mode.
void X11TellGuardian(int width, int height);
