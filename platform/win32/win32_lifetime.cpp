// Win32 backend, process lifetime, the layer's side: the multimedia timer
// and process exit of platform/clock.h and platform/process.h. The timer
// counts the performance counter in milliseconds, and follows the music
// while it plays (platform/music_clock/). Windows gives a CDS_FULLSCREEN
// mode back by itself when the process ends; the backend still gives it
// back first, so a screen never waits on that.
#include "platform/clock.h"
#include "platform/music_clock/music_clock.h"
#include "platform/process.h"
#include "platform/win32/win32_calls.h"

uint32_t timeGetTime() {
    uint64_t now = Win32CounterUs();
    Win32NoteMusicPosition(now);
    return MusicClockReading(now);
}

// The Win32 backend holds no frame, but the clock's lead learns from the
// frames all the same.
void NoteUnusualFrame() { MusicClockFrameUnusual(); }
void NoteCutFrame(uint32_t cutMs) { MusicClockFrameCut(cutMs); }

void ExitProcess(unsigned exitCode) {
    Win32GiveDisplayModeBack();
    Win32CloseMusic();
    Win32EndProcess(exitCode);
}
