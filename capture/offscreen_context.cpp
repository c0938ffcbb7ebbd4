// Surfaceless EGL context for the capture (see the header).
#include "capture/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

namespace {

EGLDisplay display = EGL_NO_DISPLAY;
EGLSurface surface = EGL_NO_SURFACE;
EGLContext context = EGL_NO_CONTEXT;

bool Fail(std::string* why, const char* text) {
    *why = text;
    CloseOffscreenContext();
    return false;
}

}  // namespace

bool OpenOffscreenContext(int width, int height, std::string* why) {
    CloseOffscreenContext();
    auto getPlatformDisplay =
        (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) return Fail(why, "EGL has no platform displays");
    display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (display == EGL_NO_DISPLAY || !eglInitialize(display, nullptr, nullptr))
        return Fail(why, "no surfaceless EGL display (Mesa's EGL driver is needed)");
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail(why, "EGL offers no desktop OpenGL");

    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 16,
        EGL_NONE,
    };
    EGLConfig config;
    EGLint count = 0;
    if (!eglChooseConfig(display, configAttributes, &config, 1, &count) || count < 1)
        return Fail(why, "no 8-bit RGBA pbuffer configuration with depth");

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    surface = eglCreatePbufferSurface(display, config, surfaceAttributes);
    if (surface == EGL_NO_SURFACE) return Fail(why, "no pbuffer of that size");

    // No version or profile asked for: Mesa answers with a compatibility
    // context, where the show's fixed-function calls work.
    context = eglCreateContext(display, config, EGL_NO_CONTEXT, nullptr);
    if (context == EGL_NO_CONTEXT) return Fail(why, "no OpenGL context");
    if (eglMakeCurrent(display, surface, surface, context) != EGL_TRUE)
        return Fail(why, "the OpenGL context cannot be made current");
    return true;
}

// The display stays initialised until the process ends: eglTerminate would
// unload Mesa's driver, which keeps two small blocks past its unload that
// LeakSanitizer then reports as leaks it can no longer place. Opening again
// finds the same display and initialises it once more, which EGL allows.
void CloseOffscreenContext() {
    if (display == EGL_NO_DISPLAY) return;
    eglMakeCurrent(display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (context != EGL_NO_CONTEXT) eglDestroyContext(display, context);
    if (surface != EGL_NO_SURFACE) eglDestroySurface(display, surface);
    surface = EGL_NO_SURFACE;
    context = EGL_NO_CONTEXT;
}
