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

struct MomentClockState {
    // Whether the page's link names a moment, read once: the moment and the
    // frame rate it is seen at.
    bool checked = false;
    bool link = false;
    uint32_t momentMs = 0;
    int fps = 60;
    // Held at the origin until the first frame is entered; the frame, and
    // whether its first reading has been taken.
    bool held = true;
    uint32_t frameIndex = 0;
    bool frameSampled = true;
};

MomentClockState moment;

void CheckMoment() {
    if (moment.checked) return;
    moment.checked = true;
    int fps = 60;
    moment.link = web_moment(&moment.momentMs, &fps) != 0;
    if (fps >= 1) moment.fps = fps;
}

uint32_t FrameMs(uint32_t frame) { return uint32_t(uint64_t(frame) * 1000u / uint64_t(moment.fps)); }

}  // namespace

bool MomentLink() {
    CheckMoment();
    return moment.link;
}

bool MomentClockHeld() { return moment.held; }

void EnterMomentFrame(uint32_t frame) {
    moment.held = false;
    moment.frameIndex = frame;
    moment.frameSampled = false;
}

uint32_t MomentFrameIndex() { return moment.frameIndex; }

// The frame on screen at that moment, as the capture picks it.
uint32_t MomentTargetFrame() {
    CheckMoment();
    return uint32_t(uint64_t(moment.momentMs) * uint64_t(moment.fps) / 1000u);
}

uint32_t timeGetTime() {
    if (!MomentLink()) return uint32_t(uint64_t(web_now_ms()));
    if (moment.held) return 0;
    if (moment.frameSampled) return FrameMs(moment.frameIndex + 1);
    moment.frameSampled = true;
    return FrameMs(moment.frameIndex);
}

// The page's clock (web_clock.js) holds no frame.
void NoteUnusualFrame() {}
void NoteCutFrame(uint32_t) {}
