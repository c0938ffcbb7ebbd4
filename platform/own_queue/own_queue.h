// The window class and the posted messages of a backend whose window system
// has neither of its own (SDL, the web page): one registered class at a
// time, and a small queue that PeekMessageA takes posted messages from
// before the backend's own events. Nothing above platform/ includes this.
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
