// The shell's state: the window and its contexts, the mode it is in, and
// what the window procedure has seen of the keys and of minimising. One
// struct, whose defaults are program start; ResetShellState() returns to it.
#pragma once

#include <cstdint>

#include "platform/win_defs.h"

struct ShellState {
    bool fullscreen = true;  // the mode of the next window made; F1 inverts it
    HINSTANCE instance = nullptr;
    HWND window = nullptr;
    HDC dc = nullptr;
    HGLRC rc = nullptr;
    uint8_t keys[256] = {};  // 1 while the key with that virtual-key code is down
    // 1 from a key-down (auto-repeats included) until the loop has acted on
    // it, so a press released before the next frame still counts. Esc is
    // latched only while the window is not minimised.
    uint8_t latch[256] = {};
    bool active = true;  // false while the window is minimised
};

extern ShellState shellState;

// Puts the shell back to program start (for tests).
void ResetShellState();
