// Reading 24-bit bottom-up bitmaps from memory. Every header field that
// places the pixels is checked against the byte length before it is
// trusted, so a damaged or hostile file is refused instead of read past.
// A bitmap file and a packed bitmap share the info header and its checks;
// they differ only in how the start of the pixels is found.
#include "scene/bitmap_image.h"

namespace {

// A file starts with a 14-byte file header; both forms then hold a 40-byte
// info header.
constexpr size_t kFileHeaderBytes = 14;
constexpr size_t kInfoHeaderBytes = 40;

// Byte offsets of the fields read, from the start of the file header...
constexpr size_t kFileSizeAt = 2;
constexpr size_t kPixelOffsetAt = 10;
// ...and from the start of the info header.
constexpr size_t kInfoSizeAt = 0;
constexpr size_t kWidthAt = 4;
constexpr size_t kHeightAt = 8;
constexpr size_t kPlanesAt = 12;
constexpr size_t kBitsPerPixelAt = 14;
constexpr size_t kCompressionAt = 16;
constexpr size_t kColoursUsedAt = 32;

constexpr uint32_t kUncompressed = 0;  // BI_RGB
constexpr size_t kBytesPerPixel = 3;
constexpr size_t kColourTableEntryBytes = 4;

// The fields are little-endian and need not be aligned.
uint16_t ReadU16(const unsigned char* at) { return (uint16_t)(at[0] | (at[1] << 8)); }

uint32_t ReadU32(const unsigned char* at) {
    return (uint32_t)at[0] | ((uint32_t)at[1] << 8) | ((uint32_t)at[2] << 16) | ((uint32_t)at[3] << 24);
}

int32_t ReadS32(const unsigned char* at) { return (int32_t)ReadU32(at); }

// The info header at `info`, with `available` bytes from there to the end
// of the bitmap and the pixels `pixelOffset` bytes after it. The caller has
// checked that the 40 bytes of the header are there.
bool ParseInfoHeader(const unsigned char* info, uint64_t available, uint64_t pixelOffset, BitmapImage* image) {
    if (ReadU32(info + kInfoSizeAt) != kInfoHeaderBytes) return false;
    if (ReadU16(info + kPlanesAt) != 1) return false;
    if (ReadU16(info + kBitsPerPixelAt) != 8 * kBytesPerPixel) return false;
    if (ReadU32(info + kCompressionAt) != kUncompressed) return false;

    // Negative height would mean top-down rows, which the loader does not take.
    const int32_t width = ReadS32(info + kWidthAt);
    const int32_t height = ReadS32(info + kHeightAt);
    if (width <= 0 || height <= 0) return false;

    if (pixelOffset < kInfoHeaderBytes || pixelOffset > available) return false;

    // 64-bit arithmetic: width * 3 alone can pass 2^32. Dividing instead of
    // multiplying by the height keeps the size check free of overflow too.
    const uint64_t rowBytes = ((uint64_t)width * kBytesPerPixel + 3) & ~(uint64_t)3;
    const uint64_t pixelBytesAvailable = available - pixelOffset;
    if (rowBytes > pixelBytesAvailable) return false;
    if ((uint64_t)height > pixelBytesAvailable / rowBytes) return false;

    image->width = width;
    image->height = height;
    image->pixels = info + pixelOffset;
    image->rowBytes = (size_t)rowBytes;
    return true;
}

bool ParseBitmapFile(const unsigned char* bytes, size_t length, BitmapImage* image) {
    if (length < kFileHeaderBytes + kInfoHeaderBytes) return false;

    // The declared file size may be shorter than the bytes (trailing data is
    // ignored) but never longer: a longer one means a truncated file.
    const uint32_t fileSize = ReadU32(bytes + kFileSizeAt);
    if (fileSize < kFileHeaderBytes + kInfoHeaderBytes || fileSize > length) return false;

    // The file names where its pixels start, counted from its first byte.
    const uint32_t pixelOffset = ReadU32(bytes + kPixelOffsetAt);
    if (pixelOffset < kFileHeaderBytes) return false;
    return ParseInfoHeader(bytes + kFileHeaderBytes, fileSize - kFileHeaderBytes, pixelOffset - kFileHeaderBytes,
                           image);
}

}  // namespace

bool ParsePackedBitmap(const unsigned char* bytes, size_t length, BitmapImage* image) {
    if (!bytes || length < kInfoHeaderBytes) return false;
    // Without a file header the pixels follow the colour table, whose
    // length the info header declares (none for the show's own pictures).
    const uint64_t pixelOffset =
        kInfoHeaderBytes + (uint64_t)ReadU32(bytes + kColoursUsedAt) * kColourTableEntryBytes;
    return ParseInfoHeader(bytes, length, pixelOffset, image);
}

bool ParseBitmapImage(const unsigned char* bytes, size_t length, BitmapImage* image) {
    if (!bytes || length < 2) return false;
    if (bytes[0] == 'B' && bytes[1] == 'M') return ParseBitmapFile(bytes, length, image);
    return ParsePackedBitmap(bytes, length, image);
}
