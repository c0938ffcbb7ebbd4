// SDL2 backend of the window system: stands in for the window class,
// display-mode change, window, device and rendering context, message
// queue, message boxes and buffer swap that the shell steps through.
//
// Limits of this backend:
// - One window at a time (the show never has two); HWND and HDC are that
//   window, HGLRC its GL context.
// - A fullscreen mode is granted only when the screen offers exactly the
//   requested size at true colour. The switch itself happens when the
//   fullscreen window is shown, and is undone when the desktop mode is
//   asked for again or the process ends.
// - X11 picks a window's visual when the window is made, so the window is
//   made able to carry the only pixel format the show asks for; the
//   pixel-format steps then check the request against it.
// - Window managers draw frames outside the client area, so the outer
//   rectangle of a window is its client rectangle.
// - Messages are made from SDL events when the queue is polled; window
//   creation delivers none directly. A quit signal arrives as a quit
//   message.
// - Every mode granted (before the switch), and the desktop mode once it is
//   back, is told to the guardian process, which undoes the switch if the
//   process dies.
// - Where modes are emulated (sdl_display_choice.h: Wayland, Xwayland),
//   every mode is granted and the screen is left as it is: the fullscreen
//   window covers the output, and the scene draws the mode's picture,
//   which each swap scales onto it (sdl_mode_emulation.cpp). The window
//   reports the mode's size as its own.
#include <SDL.h>
#include <SDL_opengl.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>

#include <cstdio>

#include "platform/win32_stand_in/own_queue.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_copy_warm_up.h"
#include "platform/sdl/sdl_display_choice.h"
#include "platform/x11/x11_guardian.h"
#include "platform/sdl/sdl_reused_window.h"
#include "platform/sdl/sdl_mode_emulation.h"
#include "platform/sdl/sdl_music_clock.h"
#include "platform/x11/x11_wm_desktop.h"
#include "platform/window_system.h"

namespace {

// --- state ------------------------------------------------------------------

// Everything the backend keeps between calls: one window at a time.
struct SdlWindowBackend {
    bool fullscreenGranted = false;  // a mode was granted and not yet given back
    SDL_DisplayMode grantedMode = {};
    SDL_Window* window = nullptr;
    SDL_GLContext glContext = nullptr;
    bool emulatedWindow = false;  // fullscreen over the output in an emulated mode
    bool minimised = false;
    bool signalQuitPosted = false;  // a quit signal becomes one quit message
    // The desktop mode came back from a switch the window manager may not
    // have taken in yet: the next window waits for it (X11AwaitWmDesktop).
    bool windowManagerBehind = false;
};

SdlWindowBackend backend;

// --- keys -------------------------------------------------------------------

struct KeyMapping {
    SDL_Keycode key;
    WPARAM virtualKey;
};

// clang-format off
const KeyMapping keyTable[] = {
    {SDLK_BACKSPACE, VK_BACK},  {SDLK_TAB, VK_TAB},        {SDLK_RETURN, VK_RETURN},
    {SDLK_KP_ENTER, VK_RETURN}, {SDLK_LSHIFT, VK_SHIFT},   {SDLK_RSHIFT, VK_SHIFT},
    {SDLK_LCTRL, VK_CONTROL},   {SDLK_RCTRL, VK_CONTROL},  {SDLK_LALT, VK_MENU},
    {SDLK_RALT, VK_MENU},       {SDLK_PAUSE, VK_PAUSE},    {SDLK_CAPSLOCK, VK_CAPITAL},
    {SDLK_ESCAPE, VK_ESCAPE},   {SDLK_SPACE, VK_SPACE},    {SDLK_PAGEUP, VK_PRIOR},
    {SDLK_PAGEDOWN, VK_NEXT},   {SDLK_END, VK_END},        {SDLK_HOME, VK_HOME},
    {SDLK_LEFT, VK_LEFT},       {SDLK_UP, VK_UP},          {SDLK_RIGHT, VK_RIGHT},
    {SDLK_DOWN, VK_DOWN},       {SDLK_INSERT, VK_INSERT},  {SDLK_DELETE, VK_DELETE},
};
// clang-format on

// The virtual-key code of a key, or 0 for a key the show has no code for.
WPARAM VirtualKeyOf(SDL_Keycode key) {
    if (key >= SDLK_a && key <= SDLK_z) return (WPARAM)('A' + (key - SDLK_a));
    if (key >= SDLK_0 && key <= SDLK_9) return (WPARAM)('0' + (key - SDLK_0));
    if (key >= SDLK_F1 && key <= SDLK_F12) return VK_F1 + (WPARAM)(key - SDLK_F1);
    if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return VK_NUMPAD0 + 1 + (WPARAM)(key - SDLK_KP_1);
    if (key == SDLK_KP_0) return VK_NUMPAD0;
    for (const KeyMapping& mapping : keyTable) {
        if (mapping.key == key) return mapping.virtualKey;
    }
    return 0;
}

// --- messages ---------------------------------------------------------------

bool KeyMessage(const SDL_KeyboardEvent& key, MessageRecord* message) {
    WPARAM virtualKey = VirtualKeyOf(key.keysym.sym);
    if (virtualKey == 0) return false;
    // F10, Alt itself and keys held with Alt are system keys.
    bool system = virtualKey == VK_F10 || virtualKey == VK_MENU || (key.keysym.mod & KMOD_ALT);
    bool down = key.type == SDL_KEYDOWN;
    message->message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    message->wParam = virtualKey;
    // Repeat count 1; bit 30: the key was already down (auto-repeat, or any key-up).
    message->lParam = 1 | ((key.repeat || !down) ? (1 << 30) : 0);
    return true;
}

bool WindowMessage(const SDL_WindowEvent& event, MessageRecord* message) {
    if (!backend.window || event.windowID != SDL_GetWindowID(backend.window)) return false;
    switch (event.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            message->message = WM_SIZE;
            message->wParam = 0;
            // An emulated mode's window is the mode's size, as on a switched
            // screen. A reused window says its size as it is now: an event
            // from before its last reshaping may still be on its way.
            if (backend.emulatedWindow) {
                const SDL_DisplayMode& mode = backend.grantedMode;
                message->lParam = (LPARAM)MAKELONG((uint16_t)mode.w, (uint16_t)mode.h);
            } else if (SdlCurrentDisplay().keepWindow) {
                int width = 0, height = 0;
                SDL_GetWindowSize(backend.window, &width, &height);
                message->lParam = (LPARAM)MAKELONG((uint16_t)width, (uint16_t)height);
            } else {
                message->lParam = (LPARAM)MAKELONG((uint16_t)event.data1, (uint16_t)event.data2);
            }
            return true;
        case SDL_WINDOWEVENT_MINIMIZED:
            backend.minimised = true;
            message->message = WM_ACTIVATE;
            message->wParam = MAKELONG(WA_INACTIVE, 1);
            message->lParam = 0;
            return true;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
        case SDL_WINDOWEVENT_SHOWN:
            if (!backend.minimised) return false;
            backend.minimised = false;
            message->message = WM_ACTIVATE;
            message->wParam = MAKELONG(WA_ACTIVE, 0);
            message->lParam = 0;
            return true;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
        case SDL_WINDOWEVENT_FOCUS_LOST:
            // A focus change carries the minimised state as it stands.
            message->message = WM_ACTIVATE;
            message->wParam = MAKELONG(event.event == SDL_WINDOWEVENT_FOCUS_GAINED ? WA_ACTIVE : WA_INACTIVE,
                                       backend.minimised ? 1 : 0);
            message->lParam = 0;
            return true;
        case SDL_WINDOWEVENT_CLOSE:
            message->message = WM_CLOSE;
            message->wParam = 0;
            message->lParam = 0;
            return true;
    }
    return false;
}

// Puts the desktop display mode back if a fullscreen window changed it;
// false when the switch back failed.
bool RestoreDesktopMode() {
    bool stillSwitched = false;
    // An emulated mode changed nothing: its window simply goes.
    SDL_Window* window = backend.window;
    if (window && !backend.emulatedWindow && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN)) {
        // Leaving fullscreen happens only on the way to destroying the
        // window, so an X11 window is unmapped first: SDL then has no window
        // manager to wait for (a tenth of a second where none runs).
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
            XUnmapWindow(info.info.x11.display, info.info.x11.window);
            XSync(info.info.x11.display, False);
        }
        stillSwitched = SDL_SetWindowFullscreen(window, 0) != 0;
        if (stillSwitched) SdlNoteFailure("SDL_SetWindowFullscreen");
        // A window made next must meet a window manager that knows the mode
        // is back; Esc and the end of the show make none, and do not wait.
        else backend.windowManagerBehind = true;
    }
    // While the switch back has failed, the guardian stays ready to undo it.
    if (backend.fullscreenGranted && !stillSwitched) X11TellGuardian(0, 0);
    backend.fullscreenGranted = false;
    return !stillSwitched;
}

// For the clean-ups of the way out, which have no result to give.
void RestoreDesktopModeOnExit() { RestoreDesktopMode(); }

}  // namespace

HWND OwnCurrentWindow() { return (HWND)backend.window; }

uint16_t RegisterClassA(const WindowClassRecord* windowClass) {
    if (!RegisterOwnClass(windowClass)) return 0;
    // Without a real display there is nothing to register with: the show
    // must not run unseen.
    if (!SdlStartVideo()) {
        UnregisterOwnClass(windowClass->className);
        return 0;
    }
    // First of the clean-ups, so the screen mode is back before the audio closes.
    SdlAtExit(RestoreDesktopModeOnExit);
    // The sound output opens while the window is made.
    SdlSoundStartEarly();
    return 1;
}

int32_t ChangeDisplaySettingsA(const DisplayModeRequest* mode, DWORD) {
    if (!mode) return RestoreDesktopMode() ? DISP_CHANGE_SUCCESSFUL : DISP_CHANGE_FAILED;
    if (!SdlStartVideo()) return DISP_CHANGE_FAILED;
    if (SdlCurrentDisplay().emulatedModes) {
        if (mode->width == 0 || mode->height == 0) return DISP_CHANGE_FAILED;
        backend.grantedMode = {};
        backend.grantedMode.w = (int)mode->width;
        backend.grantedMode.h = (int)mode->height;
        backend.fullscreenGranted = true;
        return DISP_CHANGE_SUCCESSFUL;
    }
    int count = SDL_GetNumDisplayModes(SdlModeDisplay());
    for (int i = 0; i < count; ++i) {
        SDL_DisplayMode offered;
        if (SDL_GetDisplayMode(SdlModeDisplay(), i, &offered) != 0) continue;
        if (offered.w == (int)mode->width && offered.h == (int)mode->height &&
            SDL_BITSPERPIXEL(offered.format) >= 24) {
            backend.grantedMode = offered;
            backend.fullscreenGranted = true;
            // Before the switch: the guardian records the layout the switch
            // changes, and a process killed in between leaves it knowing
            // which mode to undo.
            X11TellGuardian(offered.w, offered.h);
            return DISP_CHANGE_SUCCESSFUL;
        }
    }
    return DISP_CHANGE_FAILED;
}

int ShowCursor(bool show) {
    int count = CountCursorShows(show);
    if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_ShowCursor(count >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return count;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD style, int x, int y, int width,
                     int height, HWND, const void*, HINSTANCE, const void*) {
    if (backend.window || !className || !IsOwnClass(className)) return nullptr;
    SdlPlaceOnChosenDisplay(&x, &y);

    // The show's one pixel format: 8-bit RGB, a depth buffer, double
    // buffered, in a legacy context (no version or profile asked for).
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 16);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    bool popup = (style & WS_POPUP) != 0;
    bool emulated = popup && backend.fullscreenGranted && SdlCurrentDisplay().emulatedModes;
    // In desktop units, on a scaled desktop too: the compositor scales.
    if (emulated) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    else if (popup && backend.fullscreenGranted) flags |= SDL_WINDOW_FULLSCREEN;
    else if (popup) flags |= SDL_WINDOW_BORDERLESS;
    else flags |= SDL_WINDOW_RESIZABLE;

    if (backend.windowManagerBehind) {
        backend.windowManagerBehind = false;
        X11AwaitWmDesktop();
    }
    backend.window = SdlReuseWindowSetAside(title, width, height, flags);
    if (!backend.window) backend.window = SDL_CreateWindow(title, x, y, width, height, flags);
    if (!backend.window) {
        SdlNoteFailure("SDL_CreateWindow");
        return nullptr;
    }
    backend.emulatedWindow = emulated;
    SdlWatchWaylandWindow(backend.window);
    if (!emulated && (flags & SDL_WINDOW_FULLSCREEN)) {
        // Without the granted mode SDL would pick a mode of its own.
        if (SDL_SetWindowDisplayMode(backend.window, &backend.grantedMode) != 0) {
            SdlNoteFailure("SDL_SetWindowDisplayMode");
            SDL_DestroyWindow(backend.window);
            backend.window = nullptr;
            return nullptr;
        }
        SDL_SysWMinfo info;
        SDL_VERSION(&info.version);
        // Before ShowWindow switches the mode.
        if (SDL_GetWindowWMInfo(backend.window, &info) && info.subsystem == SDL_SYSWM_X11) {
            X11NoteWmDesktop(info.info.x11.display);
        }
    }
    backend.minimised = false;
    SDL_DisableScreenSaver();
    return (HWND)backend.window;
}

bool DestroyWindow(HWND handle) {
    if (!IsOwnCurrentWindow(handle)) return false;
    if (SdlCurrentDisplay().keepWindow) SdlSetWindowAside(backend.window);
    else SDL_DestroyWindow(backend.window);
    backend.window = nullptr;
    backend.emulatedWindow = false;
    SDL_EnableScreenSaver();
    return true;
}

bool ShowWindow(HWND handle, int) {
    if (!IsOwnCurrentWindow(handle)) return false;
    // SDL waits for a window manager to confirm a fullscreen window: the
    // renderer compiles the kept layers' copy meanwhile, on a thread with
    // the context handed to it. A window shown at once waits for the
    // thread instead, before its first frame rather than in an early one.
    const bool warming = backend.glContext && SDL_GL_GetCurrentContext() == backend.glContext &&
                         SdlStartCopyWarmUp(backend.window, backend.glContext);
    SDL_ShowWindow(backend.window);  // a fullscreen window switches the screen's mode here
    if (warming) SdlFinishCopyWarmUp(backend.window, backend.glContext);
    return true;
}

bool SetForegroundWindow(HWND handle) {
    if (!IsOwnCurrentWindow(handle)) return false;
    SDL_RaiseWindow(backend.window);
    return true;
}

HWND SetFocus(HWND handle) {
    if (!IsOwnCurrentWindow(handle)) return nullptr;
    SDL_SetWindowInputFocus(backend.window);
    return handle;
}

HGLRC wglCreateContext(HDC dc) {
    if (!IsOwnCurrentWindow((HWND)dc) || backend.glContext) return nullptr;
    backend.glContext = SDL_GL_CreateContext(backend.window);
    if (!backend.glContext) {
        SdlNoteFailure("SDL_GL_CreateContext");
        return nullptr;
    }
    // Without framebuffer objects the picture fills the output unscaled
    // for aspect: still the show, stretched.
    if (backend.emulatedWindow) SdlEmulationStart(backend.grantedMode.w, backend.grantedMode.h);
    // SDL's Wayland swap does not wait unless asked to; asked, it waits for
    // the compositor's frame callback at most ten of the output's frames,
    // so a hidden window still moves on, slowly.
    if (SdlCurrentDisplay().compositorPacedSwap) SDL_GL_SetSwapInterval(1);
    // SDL makes a new context current at once; here that is a step of its own.
    SDL_GL_MakeCurrent(backend.window, nullptr);
    return (HGLRC)backend.glContext;
}

bool wglMakeCurrent(HDC dc, HGLRC rc) {
    if (dc || rc) {
        if (!IsOwnCurrentWindow((HWND)dc) || !rc || rc != (HGLRC)backend.glContext) return false;
    }
    if (SDL_GL_MakeCurrent(backend.window, dc ? backend.glContext : nullptr) == 0) return true;
    SdlNoteFailure("SDL_GL_MakeCurrent");
    return false;
}

bool wglDeleteContext(HGLRC rc) {
    if (!rc || rc != (HGLRC)backend.glContext) return false;
    SDL_GL_DeleteContext(backend.glContext);
    backend.glContext = nullptr;
    SdlEmulationForget();
    return true;
}

namespace {

// While the music plays, a frame that was drawn much quicker than the
// latest ones waits until the moment it was drawn for (music_clock.h). The
// drawing is finished first, so that the wait counts the whole of it (a
// software renderer draws inside the swap otherwise).
void HoldFrameForItsMoment() {
    if (!SdlClockFollowingMusic()) return;
    glFinish();
    int64_t holdUs = SdlClockFrameReady();
    if (holdUs >= 500) SDL_Delay((Uint32)((holdUs + 500) / 1000));
}

}  // namespace

bool SwapBuffers(HDC dc) {
    if (!IsOwnCurrentWindow((HWND)dc)) return false;
    HoldFrameForItsMoment();
    if (SdlEmulationActive()) SdlEmulationPresent(backend.window);
    else SDL_GL_SwapWindow(backend.window);
    SdlClockFramePresented();
    return true;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT flags) {
    bool question = (flags & 0x0F) == MB_YESNO;
    UINT icon = flags & 0xF0;
    Uint32 kind = icon == MB_ICONSTOP          ? SDL_MESSAGEBOX_ERROR
                  : icon == MB_ICONEXCLAMATION ? SDL_MESSAGEBOX_WARNING
                                               : SDL_MESSAGEBOX_INFORMATION;
    const SDL_MessageBoxButtonData yesNo[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, IDYES, "Yes"},
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDNO, "No"},
    };
    const SDL_MessageBoxButtonData ok[] = {
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, IDOK, "OK"},
    };
    SDL_MessageBoxData box = {};
    box.flags = kind;
    box.window = nullptr;
    box.title = caption;
    box.message = text;
    box.buttons = question ? yesNo : ok;
    box.numbuttons = question ? 2 : 1;

    // Without a display no box is tried: SDL would hand it to zenity, which
    // cannot open one either, and whose exit would read as a closed box.
    // The text still reaches the user, and a question nobody can answer is
    // answered No.
    int answer = -1;
    if (!SdlStartVideo() || SDL_ShowMessageBox(&box, &answer) != 0) {
        std::fprintf(stderr, "%s: %s\n", caption, text);
        return question ? IDNO : IDOK;
    }
    if (answer < 0) return question ? IDNO : IDOK;  // the box was closed without a choice
    return answer;
}

bool PeekMessageA(MessageRecord* message, HWND, UINT, UINT, UINT) {
    // A quit signal ends the loop the ordinary way (sdl_lifetime.cpp).
    if (SdlPendingQuitSignal() && !backend.signalQuitPosted) {
        backend.signalQuitPosted = true;
        PostOwnMessage((HWND)backend.window, WM_QUIT, 0, 0);
    }
    if (TakeOwnPostedMessage(message)) return true;
    if (!SDL_WasInit(SDL_INIT_VIDEO)) return false;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        SdlCheckWaylandDisplay();
        message->window = (HWND)backend.window;
        switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_KEYUP:
                if (KeyMessage(event.key, message)) return true;
                break;
            case SDL_WINDOWEVENT:
                if (WindowMessage(event.window, message)) return true;
                break;
        }
    }
    // Pumped above: a broken connection shows now.
    SdlCheckWaylandDisplay();
    return false;
}
