// Internal to the SDL backend: what the sound output and the buffer swap
// tell the clock (sdl_clock.cpp), so that the show's clock follows the
// music while it plays (platform/music_clock/music_clock.h). Safe to call
// from SDL's audio thread.
#pragma once

#include <cstdint>

// The backend's monotonic counter in microseconds: SDL's performance
// counter, the clock SDL's tick count comes from.
uint64_t SdlCounterUs();

// The music starts now; the number of this start, which the audio thread
// then names. What it says of an earlier start comes too late and is
// ignored.
int SdlClockFollowMusic();
// The audio thread handed `frames` of the music of start `start` to the
// output at `mixedAtUs`, the first of them its frame `firstFrame`, at
// `rate` frames a second; they leave the output `latencyUs` later.
void SdlClockMusicMixed(int start, uint64_t mixedAtUs, int64_t firstFrame, int frames, int rate,
                        int64_t latencyUs);
// The music of start `start` ended by itself.
void SdlClockMusicEnded(int start);
// The music was stopped or closed.
void SdlClockStopMusic();
// Whether the clock follows the music now.
bool SdlClockFollowingMusic();
// A frame is ready to present now: how long to hold it first, in
// microseconds (platform/music_clock/music_clock.h).
int64_t SdlClockFrameReady();
// A frame was presented now.
void SdlClockFramePresented();
