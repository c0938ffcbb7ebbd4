// The window class and the posted messages of a backend whose window system
// has neither of its own (SDL, the web page): one registered class at a
// time, and a small queue that PeekMessageA takes posted messages from
// before the backend's own events; and the steps of one window that such
// backends answer alike. Nothing above platform/ includes this.
#pragma once

#include "platform/win_defs.h"

// Registers the one class; false when a class is already registered or the
// record has no name or window procedure.
bool RegisterOwnClass(const WindowClassRecord* windowClass);
// False when that class is not the registered one.
bool UnregisterOwnClass(const char* className);
bool IsOwnClass(const char* className);

// Queues a message for PeekMessageA (the show posts one quit message at most;
// a full queue drops the message).
void PostOwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Takes the oldest posted message; false when there is none.
bool TakeOwnPostedMessage(MessageRecord* message);

// --- the one window (own_window.cpp) ------------------------------------------
// Besides these, own_window.cpp answers the steps the two backends take
// alike: GetModuleHandleA, LoadIconA, LoadCursorA, UnregisterClassA,
// AdjustWindowRectEx, GetDC, ReleaseDC, ChoosePixelFormat and SetPixelFormat.

// The backend's window now, or null; each backend defines it. Its device
// context is the same handle.
HWND OwnCurrentWindow();
// True for the handle of the backend's window now, false for null.
bool IsOwnCurrentWindow(HWND handle);
// ShowCursor's counter: up for a show, down for a hide; the cursor is
// visible while it is at least 0.
int CountCursorShows(bool show);
