// A FindBitmapResource for tests, linked instead of the executable's: the
// embedded table with chosen ids hidden or replaced.
#include "tests/test_resource_table.h"

#include <cstdlib>

#include "platform/bitmap_resources.h"
#include "platform/embedded/embedded_bitmaps.h"

namespace {

struct Substitute {
    int resourceId;
    const unsigned char* bytes;  // null: the id is reported missing
    size_t length;
};

constexpr int kMaxSubstitutes = 8;
Substitute substitutes[kMaxSubstitutes];
int substituteCount = 0;

void SetSubstitute(int resourceId, const unsigned char* bytes, size_t length) {
    for (int i = 0; i < substituteCount; ++i) {
        if (substitutes[i].resourceId == resourceId) {
            substitutes[i] = {resourceId, bytes, length};
            return;
        }
    }
    if (substituteCount == kMaxSubstitutes) std::abort();  // more ids than the show has
    substitutes[substituteCount++] = {resourceId, bytes, length};
}

}  // namespace

void HideBitmapResource(int resourceId) { SetSubstitute(resourceId, nullptr, 0); }

void ReplaceBitmapResource(int resourceId, const unsigned char* bytes, size_t length) {
    SetSubstitute(resourceId, bytes, length);
}

void RestoreBitmapResources() { substituteCount = 0; }

bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length) {
    for (int i = 0; i < substituteCount; ++i) {
        if (substitutes[i].resourceId != resourceId) continue;
        if (!substitutes[i].bytes) return false;
        *bytes = substitutes[i].bytes;
        *length = substitutes[i].length;
        return true;
    }
    return FindEmbeddedBitmap(resourceId, bytes, length);
}
