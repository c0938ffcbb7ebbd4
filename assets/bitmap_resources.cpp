// The executable's bitmap lookup: the table that the build embedded.
#include "scene/bitmap_resources.h"

bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length) {
    return FindEmbeddedBitmap(resourceId, bytes, length);
}
