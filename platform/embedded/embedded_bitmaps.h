// The bitmap table the build embeds into the executable (one entry per
// bitmap file present at configure time), from the assembly source that
// assets/embedded_bitmaps.S.in becomes.
#pragma once

#include <cstddef>

// FindBitmapResource answers from this table; it has a name of its own so
// that a test can put its own FindBitmapResource in front of it.
bool FindEmbeddedBitmap(int resourceId, const unsigned char** bytes, size_t* length);
