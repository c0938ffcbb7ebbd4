// The capture's backend of the platform clock: readings follow the frame
// the capture is drawing, not the wall clock.
#include "capture/virtual_clock.h"

#include "platform/clock.h"
#include "scene/director.h"

namespace {

// Any origin serves: only differences reach the show.
const uint32_t kOriginMs = 0;

struct VirtualClockState {
    uint32_t frameMs = kOriginMs;      // the reading a frame's first sample gets
    uint32_t nextFrameMs = kOriginMs;  // every later reading of the same frame
    bool frameSampled = true;
};
VirtualClockState clockState;

}  // namespace

uint32_t VirtualFrameMs(uint32_t frameIndex, int fps) {
    return uint32_t(uint64_t(frameIndex) * 1000u / uint64_t(fps));
}

uint32_t VirtualFrameCount(int fps) {
    // The smallest n whose moment reaches the end: ceil(length * fps / 1000).
    return uint32_t((uint64_t(kShowLengthMs) * uint64_t(fps) + 999u) / 1000u);
}

void HoldVirtualClockAtOrigin() {
    clockState.frameMs = kOriginMs;
    clockState.nextFrameMs = kOriginMs;
    clockState.frameSampled = true;
}

void EnterVirtualFrame(uint32_t frameIndex, int fps) {
    clockState.frameMs = kOriginMs + VirtualFrameMs(frameIndex, fps);
    clockState.nextFrameMs = kOriginMs + VirtualFrameMs(frameIndex + 1, fps);
    clockState.frameSampled = false;
}

uint32_t timeGetTime() {
    if (clockState.frameSampled) return clockState.nextFrameMs;
    clockState.frameSampled = true;
    return clockState.frameMs;
}

// Every frame of the capture is at its own moment: nothing to learn or hold.
void NoteUnusualFrame() {}
void NoteCutFrame(uint32_t) {}
