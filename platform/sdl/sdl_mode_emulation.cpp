// SDL2 backend, emulated display mode: the picture a screen in the mode
// would show, on an output whose mode is not switched (a Wayland desktop,
// or Xwayland). The scene draws at the mode's size into a framebuffer
// object, so its projection, line widths and texture detail are the mode's
// own; the swap scales that picture with linear filtering onto the largest
// centred rectangle of the mode's aspect, and clears only what is left
// around it. Measured against drawing the scene at the scaled size, this
// costs far less on a software renderer (docs/wayland.md).
//
// The framebuffer object is bound whenever the scene draws: from its start
// on the context, and again after every swap. The scene's own state (the
// scissor test, the clear colour, the colour mask) is put back as it was.
#include "platform/sdl/sdl_mode_emulation.h"

#include <SDL_opengl.h>

namespace {

PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
PFNGLBLITFRAMEBUFFERPROC blitFramebuffer;

bool active = false;
GLuint picture = 0;  // the framebuffer object
int pictureWidth = 0, pictureHeight = 0;

bool LoadFunctions() {
    // Core since GL 3.0, and the same names in ARB_framebuffer_object.
    genFramebuffers = (PFNGLGENFRAMEBUFFERSPROC)SDL_GL_GetProcAddress("glGenFramebuffers");
    bindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC)SDL_GL_GetProcAddress("glBindFramebuffer");
    genRenderbuffers = (PFNGLGENRENDERBUFFERSPROC)SDL_GL_GetProcAddress("glGenRenderbuffers");
    bindRenderbuffer = (PFNGLBINDRENDERBUFFERPROC)SDL_GL_GetProcAddress("glBindRenderbuffer");
    renderbufferStorage = (PFNGLRENDERBUFFERSTORAGEPROC)SDL_GL_GetProcAddress("glRenderbufferStorage");
    framebufferRenderbuffer =
        (PFNGLFRAMEBUFFERRENDERBUFFERPROC)SDL_GL_GetProcAddress("glFramebufferRenderbuffer");
    checkFramebufferStatus = (PFNGLCHECKFRAMEBUFFERSTATUSPROC)SDL_GL_GetProcAddress("glCheckFramebufferStatus");
    blitFramebuffer = (PFNGLBLITFRAMEBUFFERPROC)SDL_GL_GetProcAddress("glBlitFramebuffer");
    return genFramebuffers && bindFramebuffer && genRenderbuffers && bindRenderbuffer && renderbufferStorage &&
           framebufferRenderbuffer && checkFramebufferStatus && blitFramebuffer;
}

}  // namespace

bool SdlEmulationStart(int width, int height) {
    active = false;
    if (width <= 0 || height <= 0) return false;
    if (!SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") || !LoadFunctions()) return false;
    GLuint buffers[2];
    genRenderbuffers(2, buffers);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[0]);
    renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    bindRenderbuffer(GL_RENDERBUFFER, buffers[1]);
    renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    bindRenderbuffer(GL_RENDERBUFFER, 0);
    genFramebuffers(1, &picture);
    bindFramebuffer(GL_FRAMEBUFFER, picture);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, buffers[0]);
    framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, buffers[1]);
    if (checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        bindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    // Black until the first frame, as a screen in the new mode starts.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    pictureWidth = width;
    pictureHeight = height;
    active = true;
    return true;
}

bool SdlEmulationActive() { return active; }

void SdlEmulationPresent(SDL_Window* window) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(window, &outputWidth, &outputHeight);
    // The largest rectangle of the picture's aspect, centred (integer
    // arithmetic: no rounding drift between the two sides).
    int width = outputWidth, height = outputHeight;
    if ((long)outputWidth * pictureHeight > (long)outputHeight * pictureWidth) {
        width = (int)((long)outputHeight * pictureWidth / pictureHeight);
    } else {
        height = (int)((long)outputWidth * pictureHeight / pictureWidth);
    }
    const int left = (outputWidth - width) / 2, bottom = (outputHeight - height) / 2;

    GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLint scissorBox[4];
    GLfloat clearColour[4];
    GLboolean colourMask[4];
    glGetIntegerv(GL_SCISSOR_BOX, scissorBox);
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glGetBooleanv(GL_COLOR_WRITEMASK, colourMask);

    bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    bindFramebuffer(GL_READ_FRAMEBUFFER, picture);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    glEnable(GL_SCISSOR_TEST);
    // The black around the picture: two bars, beside it or above and below.
    if (left > 0) {
        glScissor(0, 0, left, outputHeight);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(left + width, 0, outputWidth - left - width, outputHeight);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    if (bottom > 0) {
        glScissor(0, 0, outputWidth, bottom);
        glClear(GL_COLOR_BUFFER_BIT);
        glScissor(0, bottom + height, outputWidth, outputHeight - bottom - height);
        glClear(GL_COLOR_BUFFER_BIT);
    }
    glDisable(GL_SCISSOR_TEST);
    blitFramebuffer(0, 0, pictureWidth, pictureHeight, left, bottom, left + width, bottom + height,
                    GL_COLOR_BUFFER_BIT, GL_LINEAR);
    SDL_GL_SwapWindow(window);

    bindFramebuffer(GL_FRAMEBUFFER, picture);
    if (scissor) glEnable(GL_SCISSOR_TEST);
    glScissor(scissorBox[0], scissorBox[1], scissorBox[2], scissorBox[3]);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glColorMask(colourMask[0], colourMask[1], colourMask[2], colourMask[3]);
}

void SdlEmulationForget() {
    active = false;
    picture = 0;
}
