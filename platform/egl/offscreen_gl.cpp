// Surfaceless EGL context for drawing without a window.
#include "platform/egl/offscreen_gl.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>

#include <cstdio>

namespace {

// Holds the one offscreen GL context of the process, drawn into a pbuffer. Opening first drops the
// previous context, then goes through display, API, configuration, surface and context, storing
// each handle as it is made; a step that fails records its reason and closes whatever exists so
// far. Closing gives back context and surface but keeps the display for the next opening. The
// drawing calls and the description work on the context that opening made current.
struct OffscreenState {
    EGLDisplay display = EGL_NO_DISPLAY;  // initialised once, kept until exit
    EGLSurface surface = EGL_NO_SURFACE;
    EGLContext context = EGL_NO_CONTEXT;
};
OffscreenState offscreenState;

EGLDisplay SurfacelessDisplay() {
    // An extension function, so its address is asked for at run time; a null address is reported
    // like a missing display.
    auto getPlatformDisplay = (PFNEGLGETPLATFORMDISPLAYEXTPROC)eglGetProcAddress("eglGetPlatformDisplayEXT");
    if (!getPlatformDisplay) return EGL_NO_DISPLAY;
    return getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
}

const char* EglErrorName(EGLint error) {
    switch (error) {
        case EGL_NOT_INITIALIZED: return "EGL_NOT_INITIALIZED";
        case EGL_BAD_ACCESS: return "EGL_BAD_ACCESS";
        case EGL_BAD_ALLOC: return "EGL_BAD_ALLOC";
        case EGL_BAD_ATTRIBUTE: return "EGL_BAD_ATTRIBUTE";
        case EGL_BAD_CONFIG: return "EGL_BAD_CONFIG";
        case EGL_BAD_CONTEXT: return "EGL_BAD_CONTEXT";
        case EGL_BAD_CURRENT_SURFACE: return "EGL_BAD_CURRENT_SURFACE";
        case EGL_BAD_DISPLAY: return "EGL_BAD_DISPLAY";
        case EGL_BAD_MATCH: return "EGL_BAD_MATCH";
        case EGL_BAD_NATIVE_PIXMAP: return "EGL_BAD_NATIVE_PIXMAP";
        case EGL_BAD_NATIVE_WINDOW: return "EGL_BAD_NATIVE_WINDOW";
        case EGL_BAD_PARAMETER: return "EGL_BAD_PARAMETER";
        case EGL_BAD_SURFACE: return "EGL_BAD_SURFACE";
        case EGL_CONTEXT_LOST: return "EGL_CONTEXT_LOST";
        // Reached when a call gave no usable result without raising an error, such as a
        // configuration search that matched nothing.
        case EGL_SUCCESS: return "no error set";
    }
    return "an unknown EGL error";
}

// The step in the show's words, then the EGL call and EGL's own error.
bool Fail(std::string* why, const char* step, const char* call) {
    // The error must be read before CloseOffscreenGL, whose own EGL calls would replace it.
    if (why) *why = std::string(step) + "; " + call + ": " + EglErrorName(eglGetError());
    CloseOffscreenGL();
    return false;
}

}  // namespace

bool OpenOffscreenGL(int width, int height, std::string* why) {
    // Frees the context and surface of an earlier opening, whose handles would otherwise be
    // overwritten below. On the very first call there is no display yet and it does nothing.
    CloseOffscreenGL();
    if (offscreenState.display == EGL_NO_DISPLAY) {
        EGLDisplay found = SurfacelessDisplay();
        const char* noDisplay = "no surfaceless EGL display (Mesa's EGL driver is needed)";
        if (found == EGL_NO_DISPLAY) return Fail(why, noDisplay, "eglGetPlatformDisplayEXT");
        if (!eglInitialize(found, nullptr, nullptr)) return Fail(why, noDisplay, "eglInitialize");
        // Stored only once it is initialised, so after a failure the field is still EGL_NO_DISPLAY
        // and the next opening tries again.
        offscreenState.display = found;
    }
    // Must come before eglCreateContext, which makes a context for the bound API; EGL's default is
    // OpenGL ES.
    if (!eglBindAPI(EGL_OPENGL_API)) return Fail(why, "EGL offers no desktop OpenGL", "eglBindAPI");

    // clang-format off
    const EGLint configAttributes[] = {
        EGL_SURFACE_TYPE, EGL_PBUFFER_BIT,
        EGL_RENDERABLE_TYPE, EGL_OPENGL_BIT,
        EGL_RED_SIZE, 8, EGL_GREEN_SIZE, 8, EGL_BLUE_SIZE, 8, EGL_ALPHA_SIZE, 8,
        EGL_DEPTH_SIZE, 16,
        EGL_NONE,
    };
    // clang-format on
    EGLConfig config;
    EGLint count = 0;
    // Finding no match is not an error for EGL: the call succeeds with a count of 0, hence the
    // second test. The sizes asked for are minimums.
    if (!eglChooseConfig(offscreenState.display, configAttributes, &config, 1, &count) || count < 1)
        return Fail(why, "no 8-bit RGBA pbuffer configuration with depth", "eglChooseConfig");

    const EGLint surfaceAttributes[] = {EGL_WIDTH, width, EGL_HEIGHT, height, EGL_NONE};
    // Kept in the state at once, so that a later failing step can release it through Fail.
    offscreenState.surface = eglCreatePbufferSurface(offscreenState.display, config, surfaceAttributes);
    if (offscreenState.surface == EGL_NO_SURFACE)
        return Fail(why, "no pbuffer of that size", "eglCreatePbufferSurface");

    // No version or profile asked for: Mesa answers with a compatibility
    // context, where the fixed-function calls work.
    offscreenState.context = eglCreateContext(offscreenState.display, config, EGL_NO_CONTEXT, nullptr);
    if (offscreenState.context == EGL_NO_CONTEXT) return Fail(why, "no OpenGL context", "eglCreateContext");
    if (eglMakeCurrent(offscreenState.display, offscreenState.surface, offscreenState.surface,
                       offscreenState.context) != EGL_TRUE)
        return Fail(why, "the OpenGL context cannot be made current", "eglMakeCurrent");
    return true;
}

// The display stays initialised until the process ends: eglTerminate would
// unload Mesa's driver, which keeps allocations past its unload (two blocks of
// 56 bytes each time, that LeakSanitizer can then no longer place), and loading
// it again for every context only costs time.
void CloseOffscreenGL() {
    if (offscreenState.display == EGL_NO_DISPLAY) return;
    // Let go of the context before destroying it: EGL puts off destroying a context or surface
    // that is still current.
    eglMakeCurrent(offscreenState.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    if (offscreenState.context != EGL_NO_CONTEXT)
        eglDestroyContext(offscreenState.display, offscreenState.context);
    if (offscreenState.surface != EGL_NO_SURFACE)
        eglDestroySurface(offscreenState.display, offscreenState.surface);
    // Cleared so that closing again, or opening next, does not destroy the same handles twice.
    offscreenState.surface = EGL_NO_SURFACE;
    offscreenState.context = EGL_NO_CONTEXT;
}

std::string DescribeOffscreenGL() {
    // Stays 0 if the query writes nothing; null strings are likewise shown as a question mark
    // instead of being passed to the formatter.
    GLint depthBits = 0;
    glGetIntegerv(GL_DEPTH_BITS, &depthBits);
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    const char* version = (const char*)glGetString(GL_VERSION);
    char text[512];
    std::snprintf(text, sizeof text, "%s, GL %s, %d depth bits", renderer ? renderer : "?",
                  version ? version : "?", depthBits);
    return text;
}
