// Mipmap chains that the build made from the embedded bitmaps, level for
// level what gluBuild2DMipmaps makes of them, so that start-up can upload
// them instead of scaling and filtering the pictures again.
#pragma once

struct MipmapLevel {
    int width, height;
    const unsigned char* pixels;  // blue, green, red; rows padded to 4 bytes
};

constexpr int kMaxMipmapLevels = 16;
struct MipmapChain {
    int levelCount;
    MipmapLevel levels[kMaxMipmapLevels];  // level 0 first, down to 1 x 1
};

// True when the build made a chain from exactly these bytes: the embedded
// bitmap of resourceId itself, not some other copy or a stand-in.
bool FindPrebuiltMipmapChain(int resourceId, const unsigned char* bitmapBytes, MipmapChain* chain);

// Once a chain is uploaded, its pages of the executable need not stay in
// memory: they are given back, and read again from the file should the
// chain be wanted again (after F1). The bytes stay valid throughout.
void ReleasePrebuiltMipmapChain(const MipmapChain& chain);
