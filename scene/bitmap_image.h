// Reading a 24-bit, uncompressed, bottom-up bitmap file from memory.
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
bool ParseBitmapImage(const unsigned char* bytes, size_t length, BitmapImage* image);
