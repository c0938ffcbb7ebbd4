// The capture's backend of the window system: there are no windows. The
// capture draws offscreen and never asks for one; the show's window code is
// linked only for its projection (ResizeScene), and every window step it
// could take fails here the way the shell expects a failure.
#include "platform/window_system.h"

HINSTANCE GetModuleHandleA(const char*) { return nullptr; }
HICON LoadIconA(HINSTANCE, int) { return nullptr; }
HCURSOR LoadCursorA(HINSTANCE, int) { return nullptr; }
uint16_t RegisterClassA(const WindowClassRecord*) { return 0; }
bool UnregisterClassA(const char*, HINSTANCE) { return false; }
int32_t ChangeDisplaySettingsA(const DisplayModeRequest*, DWORD) { return DISP_CHANGE_FAILED; }
int ShowCursor(bool) { return 0; }
bool AdjustWindowRectEx(WindowRect*, DWORD, bool, DWORD) { return false; }
HWND CreateWindowExA(DWORD, const char*, const char*, DWORD, int, int, int, int, HWND, const void*,
                     HINSTANCE, const void*) {
    return nullptr;
}
bool DestroyWindow(HWND) { return false; }
bool ShowWindow(HWND, int) { return false; }
bool SetForegroundWindow(HWND) { return false; }
HWND SetFocus(HWND) { return nullptr; }
HDC GetDC(HWND) { return nullptr; }
int ReleaseDC(HWND, HDC) { return 0; }
int ChoosePixelFormat(HDC, const PixelFormatRequest*) { return 0; }
bool SetPixelFormat(HDC, int, const PixelFormatRequest*) { return false; }
bool SwapBuffers(HDC) { return false; }
HGLRC wglCreateContext(HDC) { return nullptr; }
bool wglMakeCurrent(HDC, HGLRC) { return false; }
bool wglDeleteContext(HGLRC) { return false; }
// No one sees a box: the answer is the refusal.
int MessageBoxA(HWND, const char*, const char*, UINT) { return IDNO; }
bool PeekMessageA(MessageRecord*, HWND, UINT, UINT, UINT) { return false; }
bool TranslateMessage(const MessageRecord*) { return false; }
LRESULT DispatchMessageA(const MessageRecord*) { return 0; }
void PostQuitMessage(int) {}
LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
