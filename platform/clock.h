// The show's only time source: a millisecond counter, unsigned 32-bit,
// that moves forward and wraps modulo 2^32. A backend whose sound output
// can tell how far the music has got makes it follow the music while it
// plays (platform/music_clock/); it still never goes back.
#pragma once

#include <cstdint>

uint32_t timeGetTime();

// What the frame being drawn is, for a clock that follows the music
// (platform/music_clock/); other clocks ignore both. An unusual frame does
// more than draw the show (a warm-up step, a kept layer made), so its
// time says nothing of the usual frame's. A cut frame is the first of a
// part of the show that begins at the reading `cutMs`: it is not to be
// seen before that moment of the music is heard.
void NoteUnusualFrame();
void NoteCutFrame(uint32_t cutMs);
