// Types, message numbers, key codes and flags that the show's shell speaks
// with its window system. The numbers are the ones the show was designed
// around (WM_KEYDOWN 256, VK_F1 112, ...); the records hold only the fields
// the shell fills in or reads.
#pragma once

#include <cstdint>

// Opaque handles: each backend decides what they point at.
typedef struct SceneModule* HINSTANCE;
typedef struct SceneWindowHandle* HWND;
typedef struct SceneDeviceContext* HDC;
typedef struct SceneRenderContext* HGLRC;
typedef struct SceneIcon* HICON;
typedef struct SceneCursor* HCURSOR;

typedef uint32_t UINT;
typedef uint32_t WPARAM;  // message parameters are 32 bits wide
typedef int32_t LPARAM;
typedef int32_t LRESULT;
typedef uint32_t DWORD;

typedef LRESULT (*WNDPROC)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Window messages.
enum : UINT {
    WM_SIZE = 5,
    WM_ACTIVATE = 6,
    WM_CLOSE = 16,
    WM_QUIT = 18,
    WM_KEYDOWN = 256,
    WM_KEYUP = 257,
    WM_SYSKEYDOWN = 260,
    WM_SYSKEYUP = 261,
    WM_SYSCOMMAND = 274,
};

// WM_ACTIVATE: low half of wParam.
enum : UINT { WA_INACTIVE = 0, WA_ACTIVE = 1 };

// WM_SYSCOMMAND commands the show refuses.
enum : WPARAM { SC_SCREENSAVE = 0xF140, SC_MONITORPOWER = 0xF170 };

// Virtual-key codes (all below 256).
// clang-format off
enum : WPARAM {
    VK_BACK = 8, VK_TAB = 9, VK_RETURN = 13, VK_SHIFT = 16, VK_CONTROL = 17,
    VK_MENU = 18, VK_PAUSE = 19, VK_CAPITAL = 20, VK_ESCAPE = 27, VK_SPACE = 32,
    VK_PRIOR = 33, VK_NEXT = 34, VK_END = 35, VK_HOME = 36, VK_LEFT = 37,
    VK_UP = 38, VK_RIGHT = 39, VK_DOWN = 40, VK_INSERT = 45, VK_DELETE = 46,
    VK_NUMPAD0 = 96, VK_F1 = 112, VK_F10 = 121, VK_F12 = 123,
};
// clang-format on

inline uint16_t LOWORD(uint32_t value) { return (uint16_t)(value & 0xFFFF); }
inline uint16_t HIWORD(uint32_t value) { return (uint16_t)(value >> 16); }
inline uint32_t MAKELONG(uint16_t low, uint16_t high) { return (uint32_t)low | ((uint32_t)high << 16); }

// Message box flags and answers.
enum : UINT {
    MB_OK = 0x00,
    MB_YESNO = 0x04,
    MB_ICONSTOP = 0x10,
    MB_ICONEXCLAMATION = 0x30,
    MB_ICONINFORMATION = 0x40,
};
enum : int { IDOK = 1, IDYES = 6, IDNO = 7 };

// Class styles.
enum : UINT { CS_VREDRAW = 0x01, CS_HREDRAW = 0x02, CS_OWNDC = 0x20 };

// Window styles and extended styles.
enum : DWORD {
    WS_POPUP = 0x80000000u,
    WS_CLIPSIBLINGS = 0x04000000u,
    WS_CLIPCHILDREN = 0x02000000u,
    WS_OVERLAPPEDWINDOW = 0x00CF0000u,
    WS_EX_WINDOWEDGE = 0x00000100u,
    WS_EX_APPWINDOW = 0x00040000u,
};

enum : int { SW_SHOW = 5 };

// Stock resources for the window class.
enum : int { IDI_WINLOGO = 32517, IDC_ARROW = 32512 };

// Display-mode request and its answers.
enum : DWORD { DM_BITSPERPEL = 0x00040000u, DM_PELSWIDTH = 0x00080000u, DM_PELSHEIGHT = 0x00100000u };
enum : DWORD { CDS_FULLSCREEN = 0x04 };
enum : int32_t { DISP_CHANGE_SUCCESSFUL = 0, DISP_CHANGE_FAILED = -1 };

// Pixel-format request flags.
enum : DWORD { PFD_DOUBLEBUFFER = 0x01, PFD_DRAW_TO_WINDOW = 0x04, PFD_SUPPORT_OPENGL = 0x20 };
enum : uint8_t { PFD_TYPE_RGBA = 0, PFD_MAIN_PLANE = 0 };

struct WindowClassRecord {
    UINT style;
    WNDPROC windowProc;
    int classExtraBytes;
    int windowExtraBytes;
    HINSTANCE instance;
    HICON icon;
    HCURSOR cursor;
    const void* background;  // no brush: the show clears every frame itself
    const char* menuName;
    const char* className;
};

struct WindowRect {
    int32_t left, top, right, bottom;
};

// Display-mode request: only the fields the show sets.
struct DisplayModeRequest {
    DWORD fields;
    DWORD bitsPerPixel;
    DWORD width;
    DWORD height;
};

// Pixel-format request: the fields the show sets; all others are zero.
struct PixelFormatRequest {
    uint16_t size;
    uint16_t version;
    DWORD flags;
    uint8_t pixelType;
    uint8_t colorBits;
    uint8_t depthBits;
    uint8_t stencilBits;
    uint8_t layerType;
};

// For a backend whose surface has one format of its own (an SDL window, a
// web canvas): true when a request can be served by an RGBA format that
// draws to a window with OpenGL. Its index is then 1.
inline bool FitsSingleGlFormat(const PixelFormatRequest* request) {
    const DWORD needed = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL;
    return request && (request->flags & needed) == needed && request->pixelType == PFD_TYPE_RGBA;
}

struct MessageRecord {
    HWND window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

enum : UINT { PM_REMOVE = 1 };
