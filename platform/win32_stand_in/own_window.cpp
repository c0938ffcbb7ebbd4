// The window-system steps that the SDL and web backends answer alike, their
// windowing systems having no such step: the module, icon and cursor
// handles (tokens nothing dereferences), unregistering the class, a frame
// of no size, the device context that is the window itself, its one pixel
// format, and the cursor's show counter.
#include "platform/win32_stand_in/own_queue.h"
#include "platform/window_system.h"

namespace {

char moduleToken, iconToken, cursorToken;
struct OwnWindowState {
    int cursorCount = 0;  // like the platform's show counter: visible at >= 0
};
OwnWindowState ownWindowState;

}  // namespace

HINSTANCE GetModuleHandleA(const char*) { return (HINSTANCE)&moduleToken; }
HICON LoadIconA(HINSTANCE, int) { return (HICON)&iconToken; }
HCURSOR LoadCursorA(HINSTANCE, int) { return (HCURSOR)&cursorToken; }

bool UnregisterClassA(const char* className, HINSTANCE instance) {
    return instance && UnregisterOwnClass(className);
}

bool IsOwnCurrentWindow(HWND handle) { return handle && handle == OwnCurrentWindow(); }

int CountCursorShows(bool show) {
    ownWindowState.cursorCount += show ? 1 : -1;
    return ownWindowState.cursorCount;
}

// The window system draws its frame outside the client area (or none).
bool AdjustWindowRectEx(WindowRect* rect, DWORD, bool, DWORD) { return rect != nullptr; }

HDC GetDC(HWND handle) { return IsOwnCurrentWindow(handle) ? (HDC)handle : nullptr; }

int ReleaseDC(HWND handle, HDC dc) { return IsOwnCurrentWindow(handle) && dc == (HDC)handle ? 1 : 0; }

int ChoosePixelFormat(HDC dc, const PixelFormatRequest* request) {
    if (!IsOwnCurrentWindow((HWND)dc) || !FitsSingleGlFormat(request)) return 0;
    return 1;  // the window's own format
}

bool SetPixelFormat(HDC dc, int formatIndex, const PixelFormatRequest* request) {
    return IsOwnCurrentWindow((HWND)dc) && formatIndex == 1 && request;
}
