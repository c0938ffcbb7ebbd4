// The window-system operations the shell steps through: window class,
// display mode, window, device and rendering context, message queue,
// message boxes and buffer swap. One call per step, each able to fail the
// way the shell expects (null, 0 or false). Backends: sdl/sdl_window_system.cpp
// for the real show, win32/win32_window_system.cpp for the show on Windows,
// web/web_window_system.cpp for the web page, double/recording_double.cpp
// for the tests.
#pragma once

#include "platform/win_defs.h"

HINSTANCE GetModuleHandleA(const char* moduleName);
HICON LoadIconA(HINSTANCE instance, int iconId);
HCURSOR LoadCursorA(HINSTANCE instance, int cursorId);

// Non-zero on success; fails for a class that is already registered or when
// the window system cannot be reached.
uint16_t RegisterClassA(const WindowClassRecord* windowClass);
bool UnregisterClassA(const char* className, HINSTANCE instance);

// With a request and CDS_FULLSCREEN: DISP_CHANGE_SUCCESSFUL when the screen
// offers exactly that size at true colour, anything else is a refusal.
// With null and 0: back to the desktop mode.
int32_t ChangeDisplaySettingsA(const DisplayModeRequest* mode, DWORD flags);
int ShowCursor(bool show);

// Grows a client rectangle to the outer rectangle of a window with these styles.
bool AdjustWindowRectEx(WindowRect* rect, DWORD style, bool hasMenu, DWORD exStyle);

HWND CreateWindowExA(DWORD exStyle, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND parent, const void* menu, HINSTANCE instance, const void* createData);
bool DestroyWindow(HWND window);
bool ShowWindow(HWND window, int showCommand);
bool SetForegroundWindow(HWND window);
HWND SetFocus(HWND window);

HDC GetDC(HWND window);
int ReleaseDC(HWND window, HDC dc);
int ChoosePixelFormat(HDC dc, const PixelFormatRequest* request);
bool SetPixelFormat(HDC dc, int formatIndex, const PixelFormatRequest* request);
bool SwapBuffers(HDC dc);

HGLRC wglCreateContext(HDC dc);
bool wglMakeCurrent(HDC dc, HGLRC rc);
bool wglDeleteContext(HGLRC rc);

// The text may hold a line break. For MB_YESNO the answer is IDYES or IDNO.
int MessageBoxA(HWND owner, const char* text, const char* caption, UINT flags);

// Takes one message without ever waiting; false when the queue is empty.
bool PeekMessageA(MessageRecord* message, HWND window, UINT filterMin, UINT filterMax, UINT removeFlags);
bool TranslateMessage(const MessageRecord* message);
LRESULT DispatchMessageA(const MessageRecord* message);
void PostQuitMessage(int exitCode);
LRESULT DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
