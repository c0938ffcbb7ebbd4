// The window procedure: turns the window's messages into the key and
// activity state that the main loop reads, and size changes into the
// projection.
#include "shell/window_events.h"

#include "platform/window_system.h"
#include "scene/projection.h"

LRESULT SceneWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_ACTIVATE:
            // The high half is the minimised flag; losing the focus alone
            // keeps the show drawing.
            shellState.active = HIWORD(wParam) == 0;
            return 0;
        case WM_SYSCOMMAND:
            if (wParam == SC_SCREENSAVE || wParam == SC_MONITORPOWER) return 0;
            break;
        case WM_CLOSE: PostQuitMessage(0); return 0;
        case WM_KEYDOWN:
            if (wParam < sizeof shellState.keys) {
                shellState.keys[wParam] = 1;
                // Esc is not honoured while minimised, so a press then is
                // not remembered for later either.
                if (wParam != VK_ESCAPE || shellState.active) shellState.latch[wParam] = 1;
            }
            return 0;
        case WM_KEYUP:
            if (wParam < sizeof shellState.keys) shellState.keys[wParam] = 0;
            return 0;
        case WM_SIZE: ResizeScene(LOWORD((uint32_t)lParam), HIWORD((uint32_t)lParam)); return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}
