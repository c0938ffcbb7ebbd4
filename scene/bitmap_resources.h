// The bitmaps carried inside the executable, found by resource id.
#pragma once

#include <cstddef>

// Sets bytes and length and returns true when the executable carries a
// bitmap under that id.
bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length);
