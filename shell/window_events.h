// The window procedure that every window of the show is registered with,
// and the key and activity state it keeps for the main loop.
#pragma once

#include <cstdint>

#include "platform/win_defs.h"

extern uint8_t keyState[256];  // 1 while the key with that virtual-key code is down
// 1 from a key-down (auto-repeats included) until the loop has acted on it,
// so a press released before the next frame still counts. Esc is latched
// only while the window is not minimised.
extern uint8_t keyLatch[256];
extern bool windowActive;  // false while the window is minimised

LRESULT SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Puts keyState, keyLatch and windowActive back to program start (for tests).
void ResetWindowEvents();
