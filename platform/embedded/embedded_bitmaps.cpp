// Finding the embedded bitmaps by resource id. The bytes and their table
// come from the assembly source that CMake generates from
// assets/embedded_bitmaps.S.in.
#include <cstdint>

#include "platform/embedded/embedded_bitmaps.h"

namespace {

struct EmbeddedBitmapEntry {
    uint32_t resourceId;
    uint32_t offset;  // bytes from embeddedBitmapBytes to the file's first byte
    uint32_t length;  // bytes
};

}  // namespace

extern "C" {
extern const uint32_t embeddedBitmapCount;
extern const EmbeddedBitmapEntry embeddedBitmapTable[];
extern const unsigned char embeddedBitmapBytes[];
}

bool FindEmbeddedBitmap(int resourceId, const unsigned char** bytes, size_t* length) {
    for (uint32_t i = 0; i < embeddedBitmapCount; ++i) {
        const EmbeddedBitmapEntry& entry = embeddedBitmapTable[i];
        if ((int64_t)entry.resourceId != resourceId) continue;
        *bytes = embeddedBitmapBytes + entry.offset;
        *length = entry.length;
        return true;
    }
    return false;
}
