// The capture's time: a virtual millisecond clock that stands in for the
// platform clock, so the show runs exactly as it would at a steady frame
// rate however long each frame takes to draw and encode.
#pragma once

#include <cstdint>

// Moment of frame n in ms of show time: floor(n * 1000 / fps). Fractional
// milliseconds are dropped, as a millisecond clock would drop them, so the
// frame shows the show at most 1 ms before n / fps seconds and never after.
uint32_t VirtualFrameMs(uint32_t frameIndex, int fps);
// Frames whose moment lies before the end of the show; the frame after the
// last one would end it.
uint32_t VirtualFrameCount(int fps);

// Start-up takes no time: every reading is the time origin until the first
// frame is entered.
void HoldVirtualClockAtOrigin();
// Frame n: the first reading (the director's sample of the frame's moment)
// is n's moment; every later reading in the frame (the frame clock at its
// end) is the next frame's moment, as in a show whose frames each take
// exactly one frame period. So the motion of frame n + 1 moves by the
// duration of frame n, just as it does live.
void EnterVirtualFrame(uint32_t frameIndex, int fps);
