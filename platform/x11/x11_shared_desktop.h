// The desktop's layout before the first of several shows on one X server
// switched the mode, kept on the root window for all of them: a show that
// starts while another holds the screen in the show's mode would otherwise
// take that mode for the desktop's. Used by the guardian
// (x11_guardian.cpp); Xlib alone.
#pragma once

#include <sys/types.h>

#include "platform/x11/x11_screen_layout.h"

// Before a switch of show `pid`: `*beforeSwitch` holds the layout as the
// switch finds it. While another running show holds the record, it is
// replaced by the record; otherwise it becomes the record. `pid` holds it
// from now on.
void JoinSharedDesktop(_XDisplay* display, pid_t pid, ScreenLayout* beforeSwitch);

// The switch of show `pid` is over (undone, or the show has gone): it
// holds the record no more. True when no other running show holds it: the
// record is then gone from the root window, and `*desktop` (the guardian's
// own when there was none) holds it, to put back.
bool LeaveSharedDesktop(_XDisplay* display, pid_t pid, ScreenLayout* desktop);
