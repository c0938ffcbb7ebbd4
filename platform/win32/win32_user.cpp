// Win32 backend, the calls themselves: window class, display mode, window,
// device context, pixel format, WGL, message queue, message boxes, the
// multimedia timer and process exit, each where the Win32 documentation
// puts it. Includes only <windows.h>; win32_window_system.cpp and
// win32_lifetime.cpp hand the layer's calls over (see win32_calls.h).
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/win32/win32_calls.h"

namespace {

// A message on its way through the shell's window procedure. The shell sees
// 32-bit parameters and returns a 32-bit result; when it hands the message
// back to DefWindowProcA, the full parameters go to Windows and the full
// result comes back to it (some defaults return handles or pointers).
struct Delivery {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool defaulted;
    LRESULT defaultResult;
    Delivery* outer;  // a message sent while this one was being handled
};

struct Win32UserState {
    Delivery* delivering;  // the message being handled, innermost first
    MSG lastMessage;       // the latest taken from the queue
    bool displayModeChanged;
};

Win32UserState user = {};

// Says why a call failed, when it fails (the box that reports the failure
// may wait long for an answer), and passes its result on: the call and
// Windows' own words for its error, one line on standard error.
template <typename Result>
Result Noted(Result result, const char* call) {
    if (result) return result;
    DWORD code = GetLastError();
    char text[400] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0, text, sizeof text,
                   nullptr);
    // Windows ends its text with a line break.
    size_t end = strlen(text);
    while (end > 0 && (text[end - 1] == '\r' || text[end - 1] == '\n' || text[end - 1] == ' ')) {
        text[--end] = '\0';
    }
    fprintf(stderr, "ambrelune: %s: %s (error %lu)\n", call, end ? text : "no reason given", (unsigned long)code);
    fflush(stderr);
    return result;
}

LRESULT CALLBACK BackendWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    Delivery delivery = {window, message, wParam, lParam, false, 0, user.delivering};
    user.delivering = &delivery;
    int32_t shellResult = Win32DeliverToShell(window, message, (uint32_t)wParam, (int32_t)lParam);
    user.delivering = delivery.outer;
    return delivery.defaulted ? delivery.defaultResult : (LRESULT)shellResult;
}

PIXELFORMATDESCRIPTOR PixelFormat(uint16_t size, uint16_t version, uint32_t flags, uint8_t pixelType,
                                  uint8_t colorBits, uint8_t depthBits, uint8_t stencilBits, uint8_t layerType) {
    PIXELFORMATDESCRIPTOR format = {};
    format.nSize = size;
    format.nVersion = version;
    format.dwFlags = flags;
    format.iPixelType = pixelType;
    format.cColorBits = colorBits;
    format.cDepthBits = depthBits;
    format.cStencilBits = stencilBits;
    format.iLayerType = layerType;
    return format;
}

}  // namespace

uint16_t Win32RegisterClass(uint32_t style, void* instance, void* icon, void* cursor, const char* className) {
    WNDCLASSA windowClass = {};
    windowClass.style = style;
    windowClass.lpfnWndProc = BackendWindowProc;
    windowClass.hInstance = (HINSTANCE)instance;
    windowClass.hIcon = (HICON)icon;
    windowClass.hCursor = (HCURSOR)cursor;
    windowClass.lpszClassName = className;
    return Noted(RegisterClassA(&windowClass), "RegisterClassA");
}

bool Win32UnregisterClass(const char* className, void* instance) {
    return Noted(UnregisterClassA(className, (HINSTANCE)instance), "UnregisterClassA") != FALSE;
}

void* Win32GetModuleHandle() { return GetModuleHandleA(nullptr); }
void* Win32LoadStockIcon(int iconId) { return LoadIconA(nullptr, MAKEINTRESOURCEA(iconId)); }
void* Win32LoadStockCursor(int cursorId) { return LoadCursorA(nullptr, MAKEINTRESOURCEA(cursorId)); }

int32_t Win32ChangeDisplayMode(uint32_t fields, uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                               uint32_t flags) {
    DEVMODEA mode = {};
    mode.dmSize = sizeof mode;
    mode.dmFields = fields;
    mode.dmBitsPerPel = bitsPerPixel;
    mode.dmPelsWidth = width;
    mode.dmPelsHeight = height;
    const char* device = Win32ChosenMonitorDevice();
    LONG result = device ? ChangeDisplaySettingsExA(device, &mode, nullptr, flags, nullptr)
                         : ChangeDisplaySettingsA(&mode, flags);
    if (result == DISP_CHANGE_SUCCESSFUL) user.displayModeChanged = true;
    return result;
}

int32_t Win32RestoreDisplayMode() {
    const char* device = Win32ChosenMonitorDevice();
    LONG result = device ? ChangeDisplaySettingsExA(device, nullptr, nullptr, 0, nullptr)
                         : ChangeDisplaySettingsA(nullptr, 0);
    // Still changed while the switch back fails: the way out tries again.
    if (result == DISP_CHANGE_SUCCESSFUL) user.displayModeChanged = false;
    return result;
}

int Win32ShowCursor(bool show) { return ShowCursor(show ? TRUE : FALSE); }

bool Win32AdjustWindowRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, uint32_t style,
                           bool hasMenu, uint32_t exStyle) {
    RECT rect = {*left, *top, *right, *bottom};
    if (!AdjustWindowRectEx(&rect, style, hasMenu ? TRUE : FALSE, exStyle)) return false;
    *left = rect.left;
    *top = rect.top;
    *right = rect.right;
    *bottom = rect.bottom;
    return true;
}

// The title bar and the taskbar show a window's own icon before its class's:
// the show registers its class with the stock icon, and each window gets
// the program's (resource 1, platform/win32/executable.rc.in) when the
// executable has one. Shared icons are loaded once and never freed.
namespace {

void GiveProgramIcon(HWND window) {
    HINSTANCE module = GetModuleHandleA(nullptr);
    HANDLE big = LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXICON),
                            GetSystemMetrics(SM_CYICON), LR_SHARED);
    HANDLE small = LoadImageA(module, MAKEINTRESOURCEA(1), IMAGE_ICON, GetSystemMetrics(SM_CXSMICON),
                              GetSystemMetrics(SM_CYSMICON), LR_SHARED);
    if (big) SendMessageA(window, WM_SETICON, ICON_BIG, (LPARAM)big);
    if (small) SendMessageA(window, WM_SETICON, ICON_SMALL, (LPARAM)small);
}

}  // namespace

void* Win32CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                        int width, int height, void* instance) {
    HWND window = Noted(CreateWindowExA(exStyle, className, title, style, x, y, width, height, nullptr, nullptr,
                                        (HINSTANCE)instance, nullptr),
                        "CreateWindowExA");
    if (window) GiveProgramIcon(window);
    return window;
}

bool Win32DestroyWindow(void* window) { return Noted(DestroyWindow((HWND)window), "DestroyWindow") != FALSE; }
bool Win32ShowWindow(void* window, int showCommand) { return ShowWindow((HWND)window, showCommand) != FALSE; }
bool Win32SetForegroundWindow(void* window) { return SetForegroundWindow((HWND)window) != FALSE; }
void* Win32SetFocus(void* window) { return SetFocus((HWND)window); }

void* Win32GetDC(void* window) { return Noted(GetDC((HWND)window), "GetDC"); }
int Win32ReleaseDC(void* window, void* dc) { return Noted(ReleaseDC((HWND)window, (HDC)dc), "ReleaseDC"); }

int Win32ChoosePixelFormat(void* dc, uint16_t size, uint16_t version, uint32_t flags, uint8_t pixelType,
                           uint8_t colorBits, uint8_t depthBits, uint8_t stencilBits, uint8_t layerType) {
    PIXELFORMATDESCRIPTOR format =
        PixelFormat(size, version, flags, pixelType, colorBits, depthBits, stencilBits, layerType);
    return Noted(ChoosePixelFormat((HDC)dc, &format), "ChoosePixelFormat");
}

bool Win32SetPixelFormat(void* dc, int formatIndex, uint16_t size, uint16_t version, uint32_t flags,
                         uint8_t pixelType, uint8_t colorBits, uint8_t depthBits, uint8_t stencilBits,
                         uint8_t layerType) {
    PIXELFORMATDESCRIPTOR format =
        PixelFormat(size, version, flags, pixelType, colorBits, depthBits, stencilBits, layerType);
    return Noted(SetPixelFormat((HDC)dc, formatIndex, &format), "SetPixelFormat") != FALSE;
}

bool Win32SwapBuffers(void* dc) { return SwapBuffers((HDC)dc) != FALSE; }
void* Win32CreateContext(void* dc) { return Noted(wglCreateContext((HDC)dc), "wglCreateContext"); }
bool Win32MakeCurrent(void* dc, void* rc) {
    return Noted(wglMakeCurrent((HDC)dc, (HGLRC)rc), "wglMakeCurrent") != FALSE;
}
bool Win32DeleteContext(void* rc) { return Noted(wglDeleteContext((HGLRC)rc), "wglDeleteContext") != FALSE; }

int Win32MessageBox(const char* text, const char* caption, uint32_t flags) {
    return MessageBoxA(nullptr, text, caption, flags);
}

bool Win32PeekMessage(Win32Message* message) {
    if (!PeekMessageA(&user.lastMessage, nullptr, 0, 0, PM_REMOVE)) return false;
    message->window = user.lastMessage.hwnd;
    message->message = user.lastMessage.message;
    message->wParam = (uint32_t)user.lastMessage.wParam;
    message->lParam = (int32_t)user.lastMessage.lParam;
    return true;
}

bool Win32TranslateLastMessage() { return TranslateMessage(&user.lastMessage) != FALSE; }
intptr_t Win32DispatchLastMessage() { return DispatchMessageA(&user.lastMessage); }
void Win32PostQuitMessage(int exitCode) { PostQuitMessage(exitCode); }

int32_t Win32DefWindowProc(void* window, uint32_t message, uint32_t wParam, int32_t lParam) {
    Delivery* in = user.delivering;
    if (in && in->window == (HWND)window && in->message == message && (uint32_t)in->wParam == wParam &&
        (int32_t)in->lParam == lParam) {
        in->defaultResult = DefWindowProcA(in->window, in->message, in->wParam, in->lParam);
        in->defaulted = true;
        return (int32_t)in->defaultResult;
    }
    return (int32_t)DefWindowProcA((HWND)window, message, wParam, lParam);
}

uint64_t Win32CounterUs() {
    LARGE_INTEGER count, frequency;
    QueryPerformanceCounter(&count);
    QueryPerformanceFrequency(&frequency);
    uint64_t c = (uint64_t)count.QuadPart, f = (uint64_t)frequency.QuadPart;
    return c / f * 1000000u + c % f * 1000000u / f;
}

void Win32GiveDisplayModeBack() {
    if (user.displayModeChanged) Win32RestoreDisplayMode();
}

void Win32EndProcess(unsigned exitCode) { ExitProcess(exitCode); }
