// SDL2 backend of the multimedia timer: the show's millisecond clock. On
// its own it counts SDL's performance counter in milliseconds; while the
// music plays it follows the music as it leaves the output
// (platform/music_clock/music_clock.h), told by the sound backend from
// SDL's audio thread, and by the buffer swap of each frame presented. One
// spin lock keeps the two threads apart: every call under it is a few
// arithmetic steps.
#include <SDL.h>

#include "platform/clock.h"
#include "platform/music_clock/music_clock.h"
#include "platform/sdl/sdl_music_clock.h"

namespace {

struct ClockState {
    SDL_SpinLock lock;
    int musicStart;  // the number of the latest start of the music
};

ClockState clockState = {};

// Microseconds of a performance count, without overflowing 64 bits.
uint64_t ToMicroseconds(uint64_t count, uint64_t frequency) {
    return count / frequency * 1000000u + count % frequency * 1000000u / frequency;
}

}  // namespace

uint64_t SdlCounterUs() { return ToMicroseconds(SDL_GetPerformanceCounter(), SDL_GetPerformanceFrequency()); }

uint32_t timeGetTime() {
    uint64_t now = SdlCounterUs();
    SDL_AtomicLock(&clockState.lock);
    uint32_t reading = MusicClockReading(now);
    SDL_AtomicUnlock(&clockState.lock);
    return reading;
}

void NoteUnusualFrame() {
    SDL_AtomicLock(&clockState.lock);
    MusicClockFrameUnusual();
    SDL_AtomicUnlock(&clockState.lock);
}

void NoteCutFrame(uint32_t cutMs) {
    SDL_AtomicLock(&clockState.lock);
    MusicClockFrameCut(cutMs);
    SDL_AtomicUnlock(&clockState.lock);
}

int SdlClockFollowMusic() {
    uint64_t now = SdlCounterUs();
    SDL_AtomicLock(&clockState.lock);
    int start = ++clockState.musicStart;
    FollowMusicFrom(now);
    SDL_AtomicUnlock(&clockState.lock);
    return start;
}

void SdlClockMusicMixed(int start, uint64_t mixedAtUs, int64_t firstFrame, int frames, int rate,
                        int64_t latencyUs) {
    int64_t position = firstFrame * 1000000 / rate;
    int64_t handedEnd = (firstFrame + frames) * 1000000 / rate;
    SDL_AtomicLock(&clockState.lock);
    if (start == clockState.musicStart) MusicPositionSeen(mixedAtUs + (uint64_t)latencyUs, position, handedEnd);
    SDL_AtomicUnlock(&clockState.lock);
}

void SdlClockMusicEnded(int start) {
    SDL_AtomicLock(&clockState.lock);
    if (start == clockState.musicStart) StopFollowingMusic();
    SDL_AtomicUnlock(&clockState.lock);
}

void SdlClockStopMusic() {
    SDL_AtomicLock(&clockState.lock);
    StopFollowingMusic();
    SDL_AtomicUnlock(&clockState.lock);
}

bool SdlClockFollowingMusic() {
    SDL_AtomicLock(&clockState.lock);
    bool following = FollowingMusic();
    SDL_AtomicUnlock(&clockState.lock);
    return following;
}

int64_t SdlClockFrameReady() {
    uint64_t now = SdlCounterUs();
    SDL_AtomicLock(&clockState.lock);
    int64_t holdUs = MusicClockFrameReady(now);
    SDL_AtomicUnlock(&clockState.lock);
    return holdUs;
}

void SdlClockFramePresented() {
    uint64_t now = SdlCounterUs();
    SDL_AtomicLock(&clockState.lock);
    MusicClockFramePresented(now);
    SDL_AtomicUnlock(&clockState.lock);
}
