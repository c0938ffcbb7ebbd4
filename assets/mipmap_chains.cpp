// Finding the build's mipmap chains (see make_mipmap_chains.cpp for the
// layout). Every word of the table is checked against the embedded length
// before it is trusted; a chain that does not fit is not used.
#include <cstdint>

#include "scene/bitmap_resources.h"
#include "scene/mipmap_chains.h"

extern "C" {
extern const unsigned char mipmapChainBytes[];
extern const unsigned char mipmapChainBytesEnd[];
}

namespace {

bool ReadWord(size_t at, uint32_t* word) {
    const size_t length = size_t(mipmapChainBytesEnd - mipmapChainBytes);
    if (at > length || length - at < 4) return false;
    const unsigned char* p = mipmapChainBytes + at;
    *word = uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
    return true;
}

}  // namespace

bool FindPrebuiltMipmapChain(int resourceId, const unsigned char* bitmapBytes, MipmapChain* chain) {
    // The chains were made from the embedded files: bytes from anywhere else
    // may hold another picture.
    const unsigned char* embedded = nullptr;
    size_t embeddedLength = 0;
    if (!FindEmbeddedBitmap(resourceId, &embedded, &embeddedLength) || embedded != bitmapBytes) return false;

    const size_t length = size_t(mipmapChainBytesEnd - mipmapChainBytes);
    uint32_t chainCount = 0;
    if (!ReadWord(0, &chainCount)) return false;
    size_t at = 4;
    for (uint32_t c = 0; c < chainCount; ++c) {
        uint32_t id = 0, levelCount = 0;
        if (!ReadWord(at, &id) || !ReadWord(at + 4, &levelCount)) return false;
        at += 8;
        if (id != uint32_t(resourceId)) {
            at += 16 * size_t(levelCount);
            continue;
        }
        if (levelCount == 0 || levelCount > kMaxMipmapLevels) return false;
        chain->levelCount = int(levelCount);
        for (uint32_t level = 0; level < levelCount; ++level, at += 16) {
            uint32_t width = 0, height = 0, offset = 0, bytes = 0;
            if (!ReadWord(at, &width) || !ReadWord(at + 4, &height) || !ReadWord(at + 8, &offset) ||
                !ReadWord(at + 12, &bytes)) {
                return false;
            }
            const uint64_t rowBytes = (uint64_t(width) * 3 + 3) / 4 * 4;
            if (width == 0 || height == 0 || width > 65536 || height > 65536 ||
                rowBytes * height != bytes || offset > length || length - offset < bytes) {
                return false;
            }
            chain->levels[level] = {int(width), int(height), mipmapChainBytes + offset};
        }
        return true;
    }
    return false;
}
