// The window procedure that every window of the show is registered with,
// and the key and activity state it keeps for the main loop (in shellState).
#pragma once

#include "platform/win_defs.h"
#include "shell/shell_state.h"

LRESULT SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
