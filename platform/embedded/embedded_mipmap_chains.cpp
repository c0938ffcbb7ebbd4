// Finding the build's mipmap chains (see tools/make_mipmap_chains.cpp for the
// layout). Every word of the table is checked against the embedded length
// before it is trusted; a chain that does not fit is not used.
#include <sys/mman.h>
#include <unistd.h>

#include <cstdint>

#include "platform/embedded/embedded_bitmaps.h"
#include "platform/mipmap_chains.h"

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
            if (width == 0 || height == 0 || width > 65536 || height > 65536 || rowBytes * height != bytes ||
                offset > length || length - offset < bytes) {
                return false;
            }
            chain->levels[level] = {int(width), int(height), mipmapChainBytes + offset};
        }
        return true;
    }
    return false;
}

void ReleasePrebuiltMipmapChain(const MipmapChain& chain) {
    // Only whole pages inside the chain's levels: a neighbour's bytes may
    // still be wanted. The pages are read-only copies of the file, so the
    // system reads them back unchanged on the next touch.
    const long pageBytes = sysconf(_SC_PAGESIZE);
    if (pageBytes <= 0 || chain.levelCount <= 0) return;
    const MipmapLevel& last = chain.levels[chain.levelCount - 1];
    const uintptr_t first = uintptr_t(chain.levels[0].pixels);
    const uintptr_t end = uintptr_t(last.pixels) + size_t((last.width * 3 + 3) / 4 * 4) * last.height;
    const uintptr_t from = (first + pageBytes - 1) / pageBytes * pageBytes;
    const uintptr_t to = end / pageBytes * pageBytes;
    if (to > from) madvise(reinterpret_cast<void*>(from), to - from, MADV_DONTNEED);
}
