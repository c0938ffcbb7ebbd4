// Drives the show one frame at a time on the capture's virtual clock.
#include "capture/show_frames.h"

#include <GL/gl.h>

#include <cstring>

#include "capture/virtual_clock.h"
#include "platform/egl/offscreen_gl.h"
#include "scene/director.h"
#include "scene/projection.h"

namespace {

struct ShowFramesState {
    int width = 0, height = 0;  // the offscreen picture's size, pixels
};
ShowFramesState framesState;

}  // namespace

bool OpenCaptureScene(int width, int height, std::string* why) {
    if (!OpenOffscreenGL(width, height, why)) return false;
    framesState.width = width;
    framesState.height = height;
    // The same order as a new window: projection for the client size, then
    // the show's start-up.
    ResizeScene(width, height);
    HoldVirtualClockAtOrigin();
    InitScene();
    return true;
}

void CloseCaptureScene() { CloseOffscreenGL(); }

void DrawCaptureFrame(uint32_t frameIndex, int fps) {
    EnterVirtualFrame(frameIndex, fps);
    RenderFrame();
}

void ReadCaptureFrame(unsigned char* rgbTopDown, unsigned char* readBuffer) {
    const size_t rowBytes = size_t(framesState.width) * 3;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, framesState.width, framesState.height, GL_RGB, GL_UNSIGNED_BYTE, readBuffer);
    // GL's rows run bottom-up.
    for (int row = 0; row < framesState.height; ++row) {
        std::memcpy(rgbTopDown + rowBytes * row, readBuffer + rowBytes * (framesState.height - 1 - row), rowBytes);
    }
}
