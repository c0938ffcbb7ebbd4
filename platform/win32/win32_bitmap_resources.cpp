// Win32 backend of the bitmap lookup: the show's pictures are BITMAP
// resources of the executable (assets/bitmaps.rc.in). Windows keeps such a
// resource without the bitmap file's 14-byte header, as a packed bitmap
// (info header, then pixels), which the texture table's parser takes as it
// is. The bytes lie in the mapped executable and live as long as the process.
#include <windows.h>

#include "platform/bitmap_resources.h"

bool FindBitmapResource(int resourceId, const unsigned char** bytes, size_t* length) {
    HMODULE module = GetModuleHandleA(nullptr);
    HRSRC found = FindResourceA(module, MAKEINTRESOURCEA(resourceId), RT_BITMAP);
    if (!found) return false;
    DWORD size = SizeofResource(module, found);
    HGLOBAL loaded = LoadResource(module, found);
    const void* data = loaded ? LockResource(loaded) : nullptr;
    if (!data || size == 0) return false;
    *bytes = (const unsigned char*)data;
    *length = size;
    return true;
}
