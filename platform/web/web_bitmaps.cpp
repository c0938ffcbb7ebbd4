// The web backend's bitmap lookup: the page carries the bitmaps (page.js
// unpacks them before the show starts); each one asked for is copied into
// the module's memory once and held there for the life of the run. There are no
// prebuilt mipmap chains: the texture loader builds each chain with GLU.
#include <cstdlib>

#include "platform/bitmap_resources.h"
#include "platform/mipmap_chains.h"
#include "platform/web/web_page.h"

namespace {

struct CopiedBitmap {
    int resourceId;
    const unsigned char* bytes;
    size_t length;
};

constexpr int kMaxCopied = 16;  // the show has eight

// The bitmaps copied so far.
struct CopiedBitmaps {
    CopiedBitmap bitmaps[kMaxCopied] = {};
    int count = 0;
};
CopiedBitmaps copiedBitmaps;

}  // namespace

bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length) {
    for (int i = 0; i < copiedBitmaps.count; ++i) {
        if (copiedBitmaps.bitmaps[i].resourceId != resourceId) continue;
        *bytes = copiedBitmaps.bitmaps[i].bytes;
        *length = copiedBitmaps.bitmaps[i].length;
        return true;
    }
    const int size = web_bitmap_length(resourceId);
    if (size < 0 || copiedBitmaps.count == kMaxCopied) return false;
    unsigned char* copy = static_cast<unsigned char*>(std::malloc(size_t(size) + 1));
    if (!copy) return false;
    web_copy_bitmap(resourceId, copy);
    copiedBitmaps.bitmaps[copiedBitmaps.count++] = {resourceId, copy, size_t(size)};
    *bytes = copy;
    *length = size_t(size);
    return true;
}

bool FindPrebuiltMipmapChain(int, const unsigned char*, MipmapChain*) { return false; }

void ReleasePrebuiltMipmapChain(const MipmapChain&) {}
