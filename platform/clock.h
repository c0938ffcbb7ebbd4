// The show's only time source: a millisecond counter, unsigned 32-bit,
// that moves forward and wraps modulo 2^32. A backend whose sound output
// can tell how far the music has got makes it follow the music while it
// plays (platform/music_clock/); it still never goes back.
#pragma once

#include <cstdint>

uint32_t timeGetTime();
