// SDL2 backend, emulated display mode: the picture a screen in the mode
// would show, on an output whose mode is not switched (a Wayland desktop,
// or Xwayland). The scene draws at the mode's size into a framebuffer
// object, so its projection, line widths and texture detail are the mode's
// own; the swap draws that picture as one texture with linear filtering
// onto the largest centred rectangle of the mode's aspect, and clears only
// what is left around it. Measured on llvmpipe (docs/wayland.md): drawing
// the scene at the scaled size costs several times more, and a textured
// quad a third less than glBlitFramebuffer's scaling.
//
// The framebuffer object is bound whenever the scene draws: from its start
// on the context, and again after every swap. Everything the swap changes
// of the scene's state is pushed and popped around it.
#include "platform/sdl/sdl_mode_emulation.h"

#include <SDL_opengl.h>

#include "platform/picture_fit/picture_fit.h"

namespace {

// The framebuffer calls of the current context, and the picture drawn into
// while a mode is emulated. A start begins it anew.
struct EmulationState {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLFRAMEBUFFERTEXTURE2DPROC framebufferTexture2D = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;

    bool active = false;
    GLuint picture = 0;        // the framebuffer object
    GLuint pictureColour = 0;  // its colour: a texture, drawn at the swap
    int pictureWidth = 0, pictureHeight = 0;
};
EmulationState emulation;

bool LoadFunctions() {
    // Core since GL 3.0, and the same names in ARB_framebuffer_object.
    emulation.genFramebuffers = (PFNGLGENFRAMEBUFFERSPROC)SDL_GL_GetProcAddress("glGenFramebuffers");
    emulation.bindFramebuffer = (PFNGLBINDFRAMEBUFFERPROC)SDL_GL_GetProcAddress("glBindFramebuffer");
    emulation.genRenderbuffers = (PFNGLGENRENDERBUFFERSPROC)SDL_GL_GetProcAddress("glGenRenderbuffers");
    emulation.bindRenderbuffer = (PFNGLBINDRENDERBUFFERPROC)SDL_GL_GetProcAddress("glBindRenderbuffer");
    emulation.renderbufferStorage = (PFNGLRENDERBUFFERSTORAGEPROC)SDL_GL_GetProcAddress("glRenderbufferStorage");
    emulation.framebufferRenderbuffer =
        (PFNGLFRAMEBUFFERRENDERBUFFERPROC)SDL_GL_GetProcAddress("glFramebufferRenderbuffer");
    emulation.framebufferTexture2D =
        (PFNGLFRAMEBUFFERTEXTURE2DPROC)SDL_GL_GetProcAddress("glFramebufferTexture2D");
    emulation.checkFramebufferStatus =
        (PFNGLCHECKFRAMEBUFFERSTATUSPROC)SDL_GL_GetProcAddress("glCheckFramebufferStatus");
    return emulation.genFramebuffers && emulation.bindFramebuffer && emulation.genRenderbuffers &&
           emulation.bindRenderbuffer && emulation.renderbufferStorage && emulation.framebufferRenderbuffer &&
           emulation.framebufferTexture2D && emulation.checkFramebufferStatus;
}

// The scene's matrices are kept on their stacks while the picture is drawn.
void PushIdentity(GLenum mode) {
    glMatrixMode(mode);
    glPushMatrix();
    glLoadIdentity();
}

void PopMatrix(GLenum mode) {
    glMatrixMode(mode);
    glPopMatrix();
}

}  // namespace

bool SdlEmulationStart(int width, int height) {
    emulation = EmulationState{};
    if (width <= 0 || height <= 0) return false;
    // A texture of the mode's own size needs non-power-of-two textures.
    if (!SDL_GL_ExtensionSupported("GL_ARB_framebuffer_object") ||
        !SDL_GL_ExtensionSupported("GL_ARB_texture_non_power_of_two") || !LoadFunctions()) {
        return false;
    }
    GLint boundTexture = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &boundTexture);
    glGenTextures(1, &emulation.pictureColour);
    glBindTexture(GL_TEXTURE_2D, emulation.pictureColour);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAX_LEVEL, 0);
    glBindTexture(GL_TEXTURE_2D, (GLuint)boundTexture);
    GLuint depth = 0;
    emulation.genRenderbuffers(1, &depth);
    emulation.bindRenderbuffer(GL_RENDERBUFFER, depth);
    emulation.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    emulation.bindRenderbuffer(GL_RENDERBUFFER, 0);
    emulation.genFramebuffers(1, &emulation.picture);
    emulation.bindFramebuffer(GL_FRAMEBUFFER, emulation.picture);
    emulation.framebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, emulation.pictureColour,
                                   0);
    emulation.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
    if (emulation.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        emulation.bindFramebuffer(GL_FRAMEBUFFER, 0);
        return false;
    }
    // Black until the first frame, as a screen in the new mode starts.
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    emulation.pictureWidth = width;
    emulation.pictureHeight = height;
    emulation.active = true;
    return true;
}

bool SdlEmulationActive() { return emulation.active; }

void SdlEmulationPresent(SDL_Window* window) {
    int outputWidth = 0, outputHeight = 0;
    SDL_GL_GetDrawableSize(window, &outputWidth, &outputHeight);
    // Centred, so its margin from the bottom (GL's origin) is the one from the top.
    const FittedPicture fitted =
        FitPicture(outputWidth, outputHeight, emulation.pictureWidth, emulation.pictureHeight);
    const int left = fitted.left, bottom = fitted.top, width = fitted.width, height = fitted.height;

    emulation.bindFramebuffer(GL_FRAMEBUFFER, 0);
    glPushAttrib(GL_ALL_ATTRIB_BITS);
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
    // The picture: one quad filling the viewport, its texture replacing
    // whatever the scene's state would do to a fragment.
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_ALPHA_TEST);
    glDisable(GL_FOG);
    glDisable(GL_CULL_FACE);
    glDisable(GL_STENCIL_TEST);
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
    glPolygonMode(GL_FRONT_AND_BACK, GL_FILL);
    glViewport(left, bottom, width, height);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, emulation.pictureColour);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    PushIdentity(GL_TEXTURE);
    PushIdentity(GL_PROJECTION);
    PushIdentity(GL_MODELVIEW);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex2f(-1.0f, -1.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex2f(1.0f, -1.0f);
    glTexCoord2f(1.0f, 1.0f);
    glVertex2f(1.0f, 1.0f);
    glTexCoord2f(0.0f, 1.0f);
    glVertex2f(-1.0f, 1.0f);
    glEnd();
    PopMatrix(GL_TEXTURE);
    PopMatrix(GL_PROJECTION);
    PopMatrix(GL_MODELVIEW);
    glPopAttrib();  // the matrix mode, texture binding, viewport ... as the scene left them
    SDL_GL_SwapWindow(window);
    emulation.bindFramebuffer(GL_FRAMEBUFFER, emulation.picture);
}

void SdlEmulationForget() { emulation = EmulationState{}; }
