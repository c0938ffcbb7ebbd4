// Drives the show one frame at a time on the capture's virtual clock.
#include "capture/show_frames.h"

#include <GL/gl.h>

#include <cstring>

#include "capture/virtual_clock.h"
#include "platform/egl/offscreen_gl.h"
#include "scene/director.h"
#include "scene/projection.h"

namespace {

int sceneWidth = 0;
int sceneHeight = 0;

}  // namespace

bool OpenCaptureScene(int width, int height, std::string* why) {
    if (!OpenOffscreenGL(width, height, why)) return false;
    sceneWidth = width;
    sceneHeight = height;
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
    const size_t rowBytes = size_t(sceneWidth) * 3;
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, sceneWidth, sceneHeight, GL_RGB, GL_UNSIGNED_BYTE, readBuffer);
    // GL's rows run bottom-up.
    for (int row = 0; row < sceneHeight; ++row) {
        std::memcpy(rgbTopDown + rowBytes * row, readBuffer + rowBytes * (sceneHeight - 1 - row), rowBytes);
    }
}
