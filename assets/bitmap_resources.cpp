// Placeholder table until the pictures are embedded: no bitmap is found.
#include "scene/bitmap_resources.h"

bool FindBitmapResource(int, const unsigned char**, size_t*) { return false; }
