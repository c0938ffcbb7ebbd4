// The show's only time source: a millisecond counter, unsigned 32-bit,
// that moves forward and wraps modulo 2^32.
#pragma once

#include <cstdint>

uint32_t timeGetTime();
