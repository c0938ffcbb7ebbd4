// The bitmaps carried inside the executable, found by resource id.
#pragma once

#include <cstddef>

// Sets bytes and length and returns true when the executable carries a
// bitmap under that id. The bytes are static: they live as long as the
// process and are never released.
bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length);

// The table the build embedded (one entry per bitmap file present at
// configure time). FindBitmapResource answers from it; it has a name of its
// own so that a test can put its own FindBitmapResource in front of it.
bool FindEmbeddedBitmap(int resourceId, const unsigned char** bytes, size_t* length);
