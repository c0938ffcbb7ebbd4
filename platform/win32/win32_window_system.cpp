// Win32 backend of the window system, the layer's side: each operation of
// platform/window_system.h passed on to the one Win32 call it stands for
// (win32_user.cpp makes the calls). Handles are Windows' own handles; the
// records are copied field by field into Windows' structures there.
//
// Limits of this backend:
// - Message parameters are 32 bits wide in the layer and 64 bits in Win64.
//   Everything the shell reads (key codes, sizes, the activation and
//   system-command words) fits; the full message is kept beside the cut
//   one, so DispatchMessageA and DefWindowProcA work on the real thing.
// - One window procedure at a time: the one of the registered class.
#include "platform/music_clock/music_clock.h"
#include "platform/win32/win32_calls.h"
#include "platform/window_system.h"

namespace {

struct Win32WindowState {
    WNDPROC shellWindowProc = nullptr;  // the class's procedure, called back for every message
};
Win32WindowState windowState;

}  // namespace

int32_t Win32DeliverToShell(void* window, uint32_t message, uint32_t wParam, int32_t lParam) {
    if (!windowState.shellWindowProc) return Win32DefWindowProc(window, message, wParam, lParam);
    return windowState.shellWindowProc((HWND)window, message, wParam, lParam);
}

HINSTANCE GetModuleHandleA(const char*) { return (HINSTANCE)Win32GetModuleHandle(); }
HICON LoadIconA(HINSTANCE, int iconId) { return (HICON)Win32LoadStockIcon(iconId); }
HCURSOR LoadCursorA(HINSTANCE, int cursorId) { return (HCURSOR)Win32LoadStockCursor(cursorId); }

uint16_t RegisterClassA(const WindowClassRecord* windowClass) {
    if (!windowClass || !windowClass->windowProc) return 0;
    uint16_t atom = Win32RegisterClass(windowClass->style, windowClass->instance, windowClass->icon,
                                       windowClass->cursor, windowClass->className);
    if (atom) windowState.shellWindowProc = windowClass->windowProc;
    return atom;
}

bool UnregisterClassA(const char* className, HINSTANCE instance) {
    return Win32UnregisterClass(className, instance);
}

int32_t ChangeDisplaySettingsA(const DisplayModeRequest* mode, DWORD flags) {
    if (!mode) return Win32RestoreDisplayMode();
    return Win32ChangeDisplayMode(mode->fields, mode->bitsPerPixel, mode->width, mode->height, flags);
}

int ShowCursor(bool show) { return Win32ShowCursor(show); }

bool AdjustWindowRectEx(WindowRect* rect, DWORD style, bool hasMenu, DWORD exStyle) {
    if (!rect) return false;
    return Win32AdjustWindowRect(&rect->left, &rect->top, &rect->right, &rect->bottom, style, hasMenu, exStyle);
}

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND, const void*, HINSTANCE instance, const void*) {
    // The show makes no child windows, menus or creation data.
    Win32PlaceOnChosenMonitor(&x, &y);
    return (HWND)Win32CreateWindow(exStyle, className, title, style, x, y, width, height, instance);
}

bool DestroyWindow(HWND window) { return Win32DestroyWindow(window); }
bool ShowWindow(HWND window, int showCommand) { return Win32ShowWindow(window, showCommand); }
bool SetForegroundWindow(HWND window) { return Win32SetForegroundWindow(window); }
HWND SetFocus(HWND window) { return (HWND)Win32SetFocus(window); }

HDC GetDC(HWND window) { return (HDC)Win32GetDC(window); }
int ReleaseDC(HWND window, HDC dc) { return Win32ReleaseDC(window, dc); }

int ChoosePixelFormat(HDC dc, const PixelFormatRequest* request) {
    if (!request) return 0;
    return Win32ChoosePixelFormat(dc, request->size, request->version, request->flags, request->pixelType,
                                  request->colorBits, request->depthBits, request->stencilBits,
                                  request->layerType);
}

bool SetPixelFormat(HDC dc, int formatIndex, const PixelFormatRequest* request) {
    if (!request) return false;
    return Win32SetPixelFormat(dc, formatIndex, request->size, request->version, request->flags,
                               request->pixelType, request->colorBits, request->depthBits, request->stencilBits,
                               request->layerType);
}

bool SwapBuffers(HDC dc) {
    bool swapped = Win32SwapBuffers(dc);
    MusicClockFramePresented(Win32CounterUs());
    return swapped;
}
HGLRC wglCreateContext(HDC dc) { return (HGLRC)Win32CreateContext(dc); }
bool wglMakeCurrent(HDC dc, HGLRC rc) { return Win32MakeCurrent(dc, rc); }
bool wglDeleteContext(HGLRC rc) { return Win32DeleteContext(rc); }

int MessageBoxA(HWND, const char* text, const char* caption, UINT flags) {
    // The show's boxes have no owner window.
    return Win32MessageBox(text, caption, flags);
}

bool PeekMessageA(MessageRecord* message, HWND, UINT, UINT, UINT) {
    // The show always takes every message of the thread and removes it.
    Win32Message taken;
    if (!message || !Win32PeekMessage(&taken)) return false;
    message->window = (HWND)taken.window;
    message->message = taken.message;
    message->wParam = taken.wParam;
    message->lParam = taken.lParam;
    return true;
}

bool TranslateMessage(const MessageRecord* message) { return message && Win32TranslateLastMessage(); }

LRESULT DispatchMessageA(const MessageRecord* message) {
    return message ? (LRESULT)Win32DispatchLastMessage() : 0;
}

void PostQuitMessage(int exitCode) { Win32PostQuitMessage(exitCode); }

LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return Win32DefWindowProc(window, message, wParam, lParam);
}
