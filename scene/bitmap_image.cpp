// Reading 24-bit bottom-up bitmaps from memory. Every header field that
// places the pixels is checked against the byte length before it is
// trusted, so a damaged or hostile file is refused instead of read past.
#include "scene/bitmap_image.h"

namespace {

// Layout of the file: a 14-byte file header, then a 40-byte info header.
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;
constexpr size_t kHeaderBytes = kFileHeaderBytes + kInfoHeaderBytes;

// Byte offsets of the fields read, from the start of the file.
constexpr size_t kFileSizeAt = 2;
constexpr size_t kPixelOffsetAt = 10;
constexpr size_t kInfoSizeAt = 14;
constexpr size_t kWidthAt = 18;
constexpr size_t kHeightAt = 22;
constexpr size_t kPlanesAt = 26;
constexpr size_t kBitsPerPixelAt = 28;
constexpr size_t kCompressionAt = 30;

constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr size_t kBytesPerPixel = 3;

// The fields are little-endian and need not be aligned.
uint16_t ReadU16(const unsigned char* at) { return (uint16_t)(at[0] | (at[1] << 8)); }

uint32_t ReadU32(const unsigned char* at) {
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) |
           ((uint32_t)at[3] << 24);
}

int32_t ReadS32(const unsigned char* at) { return (int32_t)ReadU32(at); }

}  // namespace

bool ParseBitmapImage(const unsigned char* bytes, size_t length, BitmapImage* image) {
    if (!bytes || length < kHeaderBytes) return false;
    if (bytes[0] != 'B' || bytes[1] != 'M') return false;

    // The declared file size may be shorter than the bytes (trailing data is
    // ignored) but never longer: a longer one means a truncated file.
    const uint32_t fileSize = ReadU32(bytes + kFileSizeAt);
    if (fileSize < kHeaderBytes || fileSize > length) return false;

    if (ReadU32(bytes + kInfoSizeAt) != kInfoHeaderBytes) return false;
    if (ReadU16(bytes + kPlanesAt) != 1) return false;
    if (ReadU16(bytes + kBitsPerPixelAt) != 8 * kBytesPerPixel) return false;
    if (ReadU32(bytes + kCompressionAt) != kUncompressed) return false;

    // Negative height would mean top-down rows, which the loader does not take.
    const int32_t width = ReadS32(bytes + kWidthAt);
    const int32_t height = ReadS32(bytes + kHeightAt);
    if (width <= 0 || height <= 0) return false;

    const uint32_t pixelOffset = ReadU32(bytes + kPixelOffsetAt);
    if (pixelOffset < kHeaderBytes || pixelOffset > fileSize) return false;

    // 64-bit arithmetic: width * 3 alone can pass 2^32. Dividing instead of
    // multiplying by the height keeps the size check free of overflow too.
    const uint64_t rowBytes = ((uint64_t)width * kBytesPerPixel + 3) & ~(uint64_t)3;
    const uint64_t pixelBytesAvailable = fileSize - pixelOffset;
    if (rowBytes > pixelBytesAvailable) return false;
    if ((uint64_t)height > pixelBytesAvailable / rowBytes) return false;

    image->width = width;
    image->height = height;
    image->pixels = bytes + pixelOffset;
    image->rowBytes = (size_t)rowBytes;
    return true;
}
