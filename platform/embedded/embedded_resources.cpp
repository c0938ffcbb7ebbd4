// The executable's bitmap lookup: the table that the build embedded.
#include "platform/bitmap_resources.h"
#include "platform/embedded/embedded_bitmaps.h"

bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length) {
    return FindEmbeddedBitmap(resourceId, bytes, length);
}
