// Reading a 24-bit, uncompressed, bottom-up bitmap from memory: a bitmap
// file, or a packed bitmap (the same without its 14-byte file header, as
// Windows keeps a BITMAP resource).
#pragma once

#include <cstddef>
#include <cstdint>

struct BitmapImage {
    int width;
    int height;                   // positive: the first row in memory is the bottom row
    const unsigned char* pixels;  // blue, green, red; rows padded to 4 bytes
    size_t rowBytes;
};

// True when the bytes hold a complete 24-bit, uncompressed, bottom-up bitmap
// whose pixel rows fit inside length; the image then points into bytes.
// Takes a bitmap file ("BM" first) or a packed bitmap (info header first).
bool ParseBitmapImage(const unsigned char* bytes, size_t length, BitmapImage* image);

// The same for a packed bitmap only: the 40-byte info header, the colour
// table it declares (if any), then the pixel rows.
bool ParsePackedBitmap(const unsigned char* bytes, size_t length, BitmapImage* image);
