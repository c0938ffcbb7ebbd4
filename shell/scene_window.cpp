// The show's window and rendering context: created in a display mode with
// a fallback to a framed window, and torn down step by step.
#include "shell/scene_window.h"

#include "platform/window_system.h"
#include "scene/director.h"
#include "scene/projection.h"
#include "shell/window_events.h"

namespace {

const char* const kClassName = "OpenGL";

const char* const kCreateCaption = "ERROR";
const char* const kShutdownCaption = "SHUTDOWN ERROR";
const char* const kFallbackCaption = "Tarvik GL";
const char* const kFallbackQuestion =
    "The Requested Fullscreen Mode Is Not Supported By\nYour Video Card. Use Windowed Mode Instead?";

const UINT kCreateBoxFlags = MB_OK | MB_ICONEXCLAMATION;
const UINT kShutdownBoxFlags = MB_OK | MB_ICONINFORMATION;

// The creation steps from the window on: each one that fails tears down what
// was built, then tells the user.
enum CreationFailure {
    kWindowFailed,
    kDeviceContextFailed,
    kChooseFormatFailed,
    kSetFormatFailed,
    kRenderContextFailed,
    kMakeCurrentFailed,
    kInitSceneFailed,
};

const char* const creationFailureTexts[] = {
    "Window Creation Error.",
    "Can't Create A GL Device Context.",
    "Can't Find A Suitable PixelFormat.",
    "Can't Set The PixelFormat.",
    "Can't Create A GL Rendering Context.",
    "Can't Activate The GL Rendering Context.",
    "Initialization Failed.",
};

bool FailCreation(CreationFailure failure) {
    DestroySceneWindow();
    MessageBoxA(nullptr, creationFailureTexts[failure], kCreateCaption, kCreateBoxFlags);
    return false;
}

void ReportShutdownFailure(const char* text) { MessageBoxA(nullptr, text, kShutdownCaption, kShutdownBoxFlags); }

// Asks for the screen at width x height x bits. False when the screen
// refuses and the user declines the framed window (the user has then been
// told); otherwise shellState.fullscreen says which mode the window gets.
bool EnterDisplayMode(int width, int height, int bits) {
    DisplayModeRequest mode = {};
    mode.fields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT;
    mode.width = (DWORD)width;
    mode.height = (DWORD)height;
    mode.bitsPerPixel = (DWORD)bits;
    if (ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL) return true;

    if (MessageBoxA(nullptr, kFallbackQuestion, kFallbackCaption, MB_YESNO | MB_ICONEXCLAMATION) == IDYES) {
        shellState.fullscreen = false;
        return true;
    }
    MessageBoxA(nullptr, "Program Will Now Close.", kCreateCaption, MB_OK | MB_ICONSTOP);
    return false;
}

}  // namespace

bool CreateSceneWindow(const char* title, int width, int height, int bits, bool fullscreen) {
    shellState.fullscreen = fullscreen;
    shellState.instance = GetModuleHandleA(nullptr);

    WindowClassRecord windowClass = {};
    windowClass.style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
    windowClass.windowProc = SceneWindowProc;
    windowClass.instance = shellState.instance;
    windowClass.icon = LoadIconA(nullptr, IDI_WINLOGO);
    windowClass.cursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.className = kClassName;
    if (!RegisterClassA(&windowClass)) {
        MessageBoxA(nullptr, "Failed To Register The Window Class.", kCreateCaption, kCreateBoxFlags);
        return false;
    }

    if (shellState.fullscreen && !EnterDisplayMode(width, height, bits)) return false;

    // Styles follow the mode as it now stands, after a possible fallback.
    DWORD exStyle, frameStyle;
    if (shellState.fullscreen) {
        exStyle = WS_EX_APPWINDOW;
        frameStyle = WS_POPUP;
        ShowCursor(false);
    } else {
        exStyle = WS_EX_APPWINDOW | WS_EX_WINDOWEDGE;
        frameStyle = WS_OVERLAPPEDWINDOW;
    }

    WindowRect outer = {0, 0, width, height};
    AdjustWindowRectEx(&outer, frameStyle, false, exStyle);

    shellState.window = CreateWindowExA(exStyle, kClassName, title, frameStyle | WS_CLIPSIBLINGS | WS_CLIPCHILDREN,
                                        0, 0, outer.right - outer.left, outer.bottom - outer.top, nullptr, nullptr,
                                        shellState.instance, nullptr);
    if (!shellState.window) return FailCreation(kWindowFailed);

    shellState.dc = GetDC(shellState.window);
    if (!shellState.dc) return FailCreation(kDeviceContextFailed);

    PixelFormatRequest pixelFormat = {};
    pixelFormat.size = 40;
    pixelFormat.version = 1;
    pixelFormat.flags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    pixelFormat.pixelType = PFD_TYPE_RGBA;
    pixelFormat.colorBits = (uint8_t)bits;
    pixelFormat.depthBits = 16;
    pixelFormat.layerType = PFD_MAIN_PLANE;

    int formatIndex = ChoosePixelFormat(shellState.dc, &pixelFormat);
    if (!formatIndex) return FailCreation(kChooseFormatFailed);
    if (!SetPixelFormat(shellState.dc, formatIndex, &pixelFormat)) return FailCreation(kSetFormatFailed);

    shellState.rc = wglCreateContext(shellState.dc);
    if (!shellState.rc) return FailCreation(kRenderContextFailed);
    if (!wglMakeCurrent(shellState.dc, shellState.rc)) return FailCreation(kMakeCurrentFailed);

    ShowWindow(shellState.window, SW_SHOW);
    SetForegroundWindow(shellState.window);
    SetFocus(shellState.window);
    // The requested size, not a measured one: the window system may not
    // have settled the client size yet.
    ResizeScene(width, height);

    if (!InitScene()) return FailCreation(kInitSceneFailed);
    return true;
}

void DestroySceneWindow() {
    if (shellState.fullscreen) {
        ChangeDisplaySettingsA(nullptr, 0);
        ShowCursor(true);
    }
    // Each handle is forgotten once its release has been tried, so no later
    // teardown hands a handle of an earlier window to the platform.
    if (shellState.rc) {
        if (!wglMakeCurrent(nullptr, nullptr)) ReportShutdownFailure("Release Of DC And RC Failed.");
        if (!wglDeleteContext(shellState.rc)) ReportShutdownFailure("Release Rendering Context Failed.");
        shellState.rc = nullptr;
    }
    if (shellState.dc) {
        if (!ReleaseDC(shellState.window, shellState.dc)) ReportShutdownFailure("Release Device Context Failed.");
        shellState.dc = nullptr;
    }
    if (shellState.window) {
        if (!DestroyWindow(shellState.window)) ReportShutdownFailure("Could Not Release hWnd.");
        shellState.window = nullptr;
    }
    if (!UnregisterClassA(kClassName, shellState.instance)) ReportShutdownFailure("Could Not Unregister Class.");
    shellState.instance = nullptr;
}
