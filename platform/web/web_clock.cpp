// The web backend's clock: the page's millisecond clock, or for a "#t=MS"
// link the moment clock, which reads as the capture tool's does: held at
// the origin through start-up, then frame n's first reading is
// floor(n x 1000 / fps) and every later reading of the frame the next
// frame's moment, as in a show whose frames each last one period. So the
// link shows the frame the capture draws for that moment at that rate.
#include <cstdint>

#include "platform/clock.h"
#include "platform/web/web_page.h"

namespace {

bool momentChecked = false;
bool momentLink = false;
uint32_t momentMs = 0;
int momentFps = 60;

bool held = true;
uint32_t frameIndex = 0;
bool frameSampled = true;

void CheckMoment() {
    if (momentChecked) return;
    momentChecked = true;
    int fps = 60;
    momentLink = web_moment(&momentMs, &fps) != 0;
    if (fps >= 1) momentFps = fps;
}

uint32_t FrameMs(uint32_t frame) { return uint32_t(uint64_t(frame) * 1000u / uint64_t(momentFps)); }

}  // namespace

bool MomentLink() {
    CheckMoment();
    return momentLink;
}

bool MomentClockHeld() { return held; }

void EnterMomentFrame(uint32_t frame) {
    held = false;
    frameIndex = frame;
    frameSampled = false;
}

uint32_t MomentFrameIndex() { return frameIndex; }

// The frame on screen at that moment, as the capture picks it.
uint32_t MomentTargetFrame() {
    CheckMoment();
    return uint32_t(uint64_t(momentMs) * uint64_t(momentFps) / 1000u);
}

uint32_t timeGetTime() {
    if (!MomentLink()) return uint32_t(uint64_t(web_now_ms()));
    if (held) return 0;
    if (frameSampled) return FrameMs(frameIndex + 1);
    frameSampled = true;
    return FrameMs(frameIndex);
}
