// Web backend of the window system: the window is a canvas on the page, its
// rendering context a WebGL context under our own GL 1.1, its messages the
// page's keys, visibility and focus (web_page.js).
//
// Limits of this backend:
// - One window at a time (the show never has two).
// - A display mode cannot be switched from a page: every mode is granted
//   and shown as a screen shows a mode it cannot switch to, the canvas of
//   the window's size scaled alike both ways to the largest picture the
//   page holds, centred, black around it (FitPicture, as the SDL backend's
//   emulated modes). The shell and the scene see the size they asked for;
//   the page's own size never reaches them.
// - Every window after the first goes into or out of the browser's
//   fullscreen: that is F1's toggle. The browser may refuse; the show then
//   goes on in the page.
// - The browser needs control back once a frame: the buffer swap waits for
//   the next animation frame, and an empty queue while nothing is drawn (a
//   hidden page) waits for the next event, both through Asyncify, so the
//   shell's loop runs as it is.
// - A "#t=MS" link runs the show on the moment clock (web_clock.cpp): the
//   frames before that moment are worked out but not drawn, the moment's
//   frame is drawn and held; no keys, no music.
#include <emscripten/html5.h>

#include "platform/gl_emulation/gl_emulation.h"
#include "platform/win32_stand_in/own_queue.h"
#include "platform/picture_fit/picture_fit.h"
#include "platform/web/web_page.h"
#include "platform/window_system.h"

namespace {

// Everything the backend keeps between calls: one canvas at a time.
struct WebWindowBackend {
    bool window = false;  // a canvas is on the page
    int windowsMade = 0;  // every one after the first toggles fullscreen
    char canvasSelector[64] = "";
    int windowWidth = 0, windowHeight = 0;
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE glContext = 0;
    bool glContextStarted = false;   // made current once: its GL state is set up
    bool swappedSinceIdle = false;   // a frame was drawn since the queue was last empty
    double lastMomentPauseMs = 0.0;  // the page's last turn while a moment's frames are worked out
};

WebWindowBackend backend;

char windowToken;
HWND const kWindow = (HWND)&windowToken;

// Shows the window's canvas as a screen shows a mode it cannot switch to,
// on the page as large as it now is.
void PlaceWindowOnPage() {
    if (!backend.window) return;
    int pageWidth = 0, pageHeight = 0;
    web_page_size(&pageWidth, &pageHeight);
    const FittedPicture fitted = FitPicture(pageWidth, pageHeight, backend.windowWidth, backend.windowHeight);
    web_place_canvas(fitted.left, fitted.top, fitted.width, fitted.height);
}

// The moment's frames: the swap moves the clock on instead of waiting for
// the browser, and the moment's own frame is the only one drawn.
void SwapMomentFrame() {
    const uint32_t frame = MomentFrameIndex();
    if (frame >= MomentTargetFrame()) {
        web_wait_frame();
        web_moment_shown();
        // Held for good; only the page's size can change, and the picture
        // follows it.
        for (;;) {
            web_idle();
            MessageRecord message;
            bool resized = false;
            while (TakePageMessage(&message, &resized)) {
            }
            if (resized) PlaceWindowOnPage();
        }
    }
    EnterMomentFrame(frame + 1);
    DiscardGlDrawing(frame + 1 != MomentTargetFrame());
    // Now and then the page gets a moment, so it stays responsive while
    // thousands of frames are worked out.
    if (web_now_ms() - backend.lastMomentPauseMs > 50.0) {
        web_idle();
        backend.lastMomentPauseMs = web_now_ms();
    }
}

}  // namespace

HWND OwnCurrentWindow() { return backend.window ? kWindow : nullptr; }

uint16_t RegisterClassA(const WindowClassRecord* windowClass) {
    if (!RegisterOwnClass(windowClass)) return 0;
    web_listen_to_page();
    return 1;
}

// The page shows any mode (see the limits above).
int32_t ChangeDisplaySettingsA(const DisplayModeRequest*, DWORD) { return DISP_CHANGE_SUCCESSFUL; }

int ShowCursor(bool show) {
    int count = CountCursorShows(show);
    web_show_cursor(count >= 0);
    return count;
}

HWND CreateWindowExA(DWORD, const char* className, const char* title, DWORD, int, int, int width, int height, HWND,
                     const void*, HINSTANCE, const void*) {
    if (backend.window || !className || !IsOwnClass(className) || width <= 0 || height <= 0) return nullptr;
    if (!web_create_window(title ? title : "", width, height, backend.canvasSelector,
                           sizeof backend.canvasSelector))
        return nullptr;
    backend.window = true;
    backend.windowWidth = width;
    backend.windowHeight = height;
    PlaceWindowOnPage();
    if (backend.windowsMade++ > 0 && !MomentLink()) web_toggle_fullscreen();
    return kWindow;
}

bool DestroyWindow(HWND handle) {
    if (!IsOwnCurrentWindow(handle)) return false;
    web_destroy_window();
    backend.window = false;
    return true;
}

bool ShowWindow(HWND handle, int) { return IsOwnCurrentWindow(handle); }
bool SetForegroundWindow(HWND handle) { return IsOwnCurrentWindow(handle); }
HWND SetFocus(HWND handle) { return IsOwnCurrentWindow(handle) ? handle : nullptr; }

HGLRC wglCreateContext(HDC dc) {
    if (!IsOwnCurrentWindow((HWND)dc) || backend.glContext) return nullptr;
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    // 8-bit RGB and a depth buffer, drawn as Mesa draws: no alpha to
    // composite with the page, no multisampling.
    attributes.alpha = false;
    attributes.depth = true;
    attributes.stencil = false;
    attributes.antialias = false;
    attributes.preserveDrawingBuffer = false;
    attributes.failIfMajorPerformanceCaveat = false;
    attributes.majorVersion = 1;
    // Our GL asks WebGL 1 for nothing beyond its core.
    attributes.enableExtensionsByDefault = false;
    attributes.minorVersion = 0;
    backend.glContext = emscripten_webgl_create_context(backend.canvasSelector, &attributes);
    if (backend.glContext <= 0) {
        backend.glContext = 0;
        web_note_no_webgl();
        return nullptr;
    }
    backend.glContextStarted = false;
    return (HGLRC)&backend.glContext;
}

bool wglMakeCurrent(HDC dc, HGLRC rc) {
    if (!dc && !rc) {
        FlushGlDrawing();
        return emscripten_webgl_make_context_current(0) == EMSCRIPTEN_RESULT_SUCCESS;
    }
    if (!IsOwnCurrentWindow((HWND)dc) || !backend.glContext) return false;
    if (rc != (HGLRC)&backend.glContext) return false;
    if (emscripten_webgl_make_context_current(backend.glContext) != EMSCRIPTEN_RESULT_SUCCESS) return false;
    if (!backend.glContextStarted) {
        // A new context: WebGL's programs and buffer, and GL 1.1's start
        // state with the viewport of the whole canvas.
        if (!StartGlContext(backend.windowWidth, backend.windowHeight)) return false;
        backend.glContextStarted = true;
    }
    return true;
}

bool wglDeleteContext(HGLRC rc) {
    if (!backend.glContext || rc != (HGLRC)&backend.glContext) return false;
    StopGlContext();
    emscripten_webgl_destroy_context(backend.glContext);
    backend.glContext = 0;
    backend.glContextStarted = false;
    return true;
}

bool SwapBuffers(HDC dc) {
    if (!IsOwnCurrentWindow((HWND)dc)) return false;
    FlushGlDrawing();
    backend.swappedSinceIdle = true;
    if (MomentLink()) {
        SwapMomentFrame();
        return true;
    }
    web_frame_shown();
    web_wait_frame();
    return true;
}

int MessageBoxA(HWND, const char* text, const char* caption, UINT flags) {
    text = text ? text : "";
    caption = caption ? caption : "";
    if ((flags & 0x0F) == MB_YESNO) return web_ask(text, caption) ? IDYES : IDNO;
    web_tell(text, caption);
    return IDOK;
}

bool PeekMessageA(MessageRecord* message, HWND, UINT, UINT, UINT) {
    if (TakeOwnPostedMessage(message)) return true;
    bool resized = false;
    const bool taken = TakePageMessage(message, &resized);
    if (resized) PlaceWindowOnPage();
    if (taken) {
        message->window = kWindow;
        return true;
    }
    // The loop's first pass with nothing to do is the moment's first frame.
    if (MomentLink() && MomentClockHeld()) {
        EnterMomentFrame(0);
        DiscardGlDrawing(MomentTargetFrame() != 0);
        return false;
    }
    // A loop that drew nothing since the last empty queue (the page is
    // hidden) gives the browser its turn here.
    if (!backend.swappedSinceIdle) web_idle();
    backend.swappedSinceIdle = false;
    return false;
}
