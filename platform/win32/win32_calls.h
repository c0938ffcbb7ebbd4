// Internal to the Win32 backend: the real Win32 calls, declared with plain
// types. The layer's header (platform/win_defs.h) and <windows.h> give
// different meanings to the same names (HWND, WPARAM, WM_SIZE as a macro),
// so no source can include both. The sources that implement the layer's
// interface include only the layer's headers and call these; the sources
// that make the calls include only <windows.h>. Each routine here is one
// Win32 call, or the few lines that stand around one.
// Nothing outside platform/win32/ includes this.
#pragma once

#include <cstdint>

// Window class: the window procedure registered is the backend's own, which
// hands every message to Win32DeliverToShell (below).
uint16_t Win32RegisterClass(uint32_t style, void* instance, void* icon, void* cursor, const char* className);
bool Win32UnregisterClass(const char* className, void* instance);
void* Win32GetModuleHandle();
void* Win32LoadStockIcon(int iconId);
void* Win32LoadStockCursor(int cursorId);

// ChangeDisplaySettingsA with a DEVMODEA of those fields, or (fields 0)
// with null and 0. The backend remembers whether the mode is changed, so
// that the way out of the process can give it back.
int32_t Win32ChangeDisplayMode(uint32_t fields, uint32_t bitsPerPixel, uint32_t width, uint32_t height,
                               uint32_t flags);
int32_t Win32RestoreDisplayMode();
int Win32ShowCursor(bool show);

// The monitors (win32_monitors.cpp), the primary one first: how many there
// are (-1 when Windows cannot list them), and the one the show uses. Once
// one is chosen, display modes are changed on its device, and windows are
// placed from its top-left corner.
int Win32CountMonitors();
void Win32ChooseMonitor(int index);
const char* Win32ChosenMonitorDevice();  // null: none chosen, modes go to the primary
void Win32PlaceOnChosenMonitor(int* x, int* y);

bool Win32AdjustWindowRect(int32_t* left, int32_t* top, int32_t* right, int32_t* bottom, uint32_t style,
                           bool hasMenu, uint32_t exStyle);
void* Win32CreateWindow(uint32_t exStyle, const char* className, const char* title, uint32_t style, int x, int y,
                        int width, int height, void* instance);
bool Win32DestroyWindow(void* window);
bool Win32ShowWindow(void* window, int showCommand);
bool Win32SetForegroundWindow(void* window);
void* Win32SetFocus(void* window);

void* Win32GetDC(void* window);
int Win32ReleaseDC(void* window, void* dc);
// PIXELFORMATDESCRIPTOR with these fields; every other field 0.
int Win32ChoosePixelFormat(void* dc, uint16_t size, uint16_t version, uint32_t flags, uint8_t pixelType,
                           uint8_t colorBits, uint8_t depthBits, uint8_t stencilBits, uint8_t layerType);
bool Win32SetPixelFormat(void* dc, int formatIndex, uint16_t size, uint16_t version, uint32_t flags,
                         uint8_t pixelType, uint8_t colorBits, uint8_t depthBits, uint8_t stencilBits,
                         uint8_t layerType);
bool Win32SwapBuffers(void* dc);
void* Win32CreateContext(void* dc);
bool Win32MakeCurrent(void* dc, void* rc);
bool Win32DeleteContext(void* rc);

int Win32MessageBox(const char* text, const char* caption, uint32_t flags);

// One message from PeekMessageA, its parameters cut to the layer's 32 bits.
// The full message is kept, and TranslateMessage and DispatchMessageA act on
// it, so nothing is lost on its way through the shell.
struct Win32Message {
    void* window;
    uint32_t message;
    uint32_t wParam;
    int32_t lParam;
};
bool Win32PeekMessage(Win32Message* message);
bool Win32TranslateLastMessage();
intptr_t Win32DispatchLastMessage();
void Win32PostQuitMessage(int exitCode);

// DefWindowProcA for the message being delivered: when the arguments are
// those of the message in hand, with its full 64-bit parameters, and its
// full result is what the window procedure returns to Windows.
int32_t Win32DefWindowProc(void* window, uint32_t message, uint32_t wParam, int32_t lParam);

// Implemented on the layer's side: hands one message to the shell's window
// procedure (the one given to RegisterClassA).
int32_t Win32DeliverToShell(void* window, uint32_t message, uint32_t wParam, int32_t lParam);

// The performance counter in microseconds: the clock's own counter.
uint64_t Win32CounterUs();
// Gives the display mode back if the show changed it and it is not yet
// back.
void Win32GiveDisplayModeBack();
// Windows' own ExitProcess.
[[noreturn]] void Win32EndProcess(unsigned exitCode);

// Implemented by the sound backend: stops and closes the music, if any.
void Win32CloseMusic();
// Implemented by the sound backend: while the music plays, tells the clock
// (platform/music_clock/) where it is, asking MCI now and then.
void Win32NoteMusicPosition(uint64_t nowUs);
