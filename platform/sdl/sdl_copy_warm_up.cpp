// The copy of the frame into a texture, compiled while the window is being
// shown (sdl_copy_warm_up.h). SDL shows a fullscreen X11 window and then
// waits up to a tenth of a second for a window manager to confirm it; the
// main thread does nothing meanwhile, so the renderer's compiling of the
// copy, which would otherwise stall an early frame of the show, is done
// then. A window shown without a wait (after F1, windowed) has its first
// frame that much later instead, while the switch is on the screen anyway. The context is current on one thread at a time: released here,
// taken by the thread, released by it, taken back when it has ended.
#include "platform/sdl/sdl_copy_warm_up.h"

#include <SDL_opengl.h>

namespace {

struct CopyWarmUp {
    SDL_Window* window;
    SDL_GLContext context;
    SDL_Thread* thread;
};

CopyWarmUp warmUp = {};

int CopyOnePixel(void*) {
    if (SDL_GL_MakeCurrent(warmUp.window, warmUp.context) != 0) return 1;
    // A texture as the kept layers make theirs: a power of two, 8 bits per
    // channel, nearest sampling; the copy goes the same way whatever the
    // size.
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 1, 1);
    glFinish();
    glBindTexture(GL_TEXTURE_2D, 0);
    glDeleteTextures(1, &texture);
    SDL_GL_MakeCurrent(warmUp.window, nullptr);
    return 0;
}

}  // namespace

bool SdlStartCopyWarmUp(SDL_Window* window, SDL_GLContext context) {
    warmUp = CopyWarmUp{window, context, nullptr};
    if (SDL_GL_MakeCurrent(window, nullptr) != 0) return false;
    warmUp.thread = SDL_CreateThread(CopyOnePixel, "copy warm-up", nullptr);
    if (warmUp.thread) return true;
    SDL_GL_MakeCurrent(window, context);
    return false;
}

void SdlFinishCopyWarmUp(SDL_Window* window, SDL_GLContext context) {
    SDL_WaitThread(warmUp.thread, nullptr);
    warmUp = CopyWarmUp{};
    SDL_GL_MakeCurrent(window, context);
}
