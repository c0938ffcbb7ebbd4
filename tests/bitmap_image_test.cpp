// Reading bitmaps from memory: well-formed 24-bit images are taken as they
// lie in the bytes; every damaged or hostile header is refused.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "scene/bitmap_image.h"

namespace {

void PutU16(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    bytes[at] = (unsigned char)value;
    bytes[at + 1] = (unsigned char)(value >> 8);
}

void PutU32(std::vector<unsigned char>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = (unsigned char)(value >> (8 * i));
}

// A 24-bit bottom-up bitmap file: `gap` bytes between the headers and the
// pixels (where a colour table would go), rows padded to 4 bytes, every
// pixel byte different from its neighbours. `missingBytes` cuts the end off
// the pixels while keeping the declared file size true to the bytes.
std::vector<unsigned char> MakeBitmap(int width, int height, size_t gap = 0, size_t missingBytes = 0) {
    const size_t rowBytes = ((size_t)width * 3 + 3) & ~(size_t)3;
    const size_t pixelOffset = 54 + gap;
    std::vector<unsigned char> bytes(pixelOffset + rowBytes * height - missingBytes);
    bytes[0] = 'B';
    bytes[1] = 'M';
    PutU32(bytes, 2, (uint32_t)bytes.size());
    PutU32(bytes, 10, (uint32_t)pixelOffset);
    PutU32(bytes, 14, 40);
    PutU32(bytes, 18, (uint32_t)width);
    PutU32(bytes, 22, (uint32_t)height);
    PutU16(bytes, 26, 1);
    PutU16(bytes, 28, 24);
    PutU32(bytes, 30, 0);
    PutU32(bytes, 34, (uint32_t)(rowBytes * height));
    for (size_t i = pixelOffset; i < bytes.size(); ++i) bytes[i] = (unsigned char)(i * 7);
    return bytes;
}

TEST(BitmapImageTest, TakesWellFormedImagesInPlace) {
    struct Case {
        const char* name;
        int width, height;
        size_t gap;
        size_t rowBytes;
    };
    const Case cases[] = {
        {"rows need no fill", 4, 2, 0, 12},
        {"rows padded to 4 bytes", 5, 3, 0, 16},
        {"single pixel", 1, 1, 0, 4},
        {"pixels after a colour-table gap", 2, 2, 12, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The buffer ends exactly with the last row: no slack hides an
        // off-by-one in the size check.
        const std::vector<unsigned char> bytes = MakeBitmap(c.width, c.height, c.gap);
        BitmapImage image{};
        ASSERT_TRUE(ParseBitmapImage(bytes.data(), bytes.size(), &image));
        EXPECT_EQ(c.width, image.width);
        EXPECT_EQ(c.height, image.height);
        EXPECT_EQ(c.rowBytes, image.rowBytes);
        EXPECT_EQ(bytes.data() + 54 + c.gap, image.pixels);
    }
}

TEST(BitmapImageTest, IgnoresBytesPastTheDeclaredFileSize) {
    std::vector<unsigned char> bytes = MakeBitmap(3, 3);
    bytes.resize(bytes.size() + 10, 0xEE);
    BitmapImage image{};
    ASSERT_TRUE(ParseBitmapImage(bytes.data(), bytes.size(), &image));
    EXPECT_EQ(3, image.height);
}

TEST(BitmapImageTest, RefusesMalformedImages) {
    typedef std::vector<unsigned char> Bytes;
    // Each case damages a well-formed 4 x 4 image (12-byte rows, 102 bytes).
    struct Case {
        const char* name;
        void (*damage)(Bytes& bytes);
    };
    const Case cases[] = {
        {"no bytes at all", [](Bytes& b) { b.clear(); }},
        {"truncated header", [](Bytes& b) { b.resize(53); }},
        {"wrong signature", [](Bytes& b) { b[1] = 'N'; }},
        {"file size beyond the bytes", [](Bytes& b) { PutU32(b, 2, 103); }},
        {"file size inside the headers", [](Bytes& b) { PutU32(b, 2, 53); }},
        {"file cut short of its declared size", [](Bytes& b) { b.pop_back(); }},
        {"older 12-byte info header", [](Bytes& b) { PutU32(b, 14, 12); }},
        {"larger info header", [](Bytes& b) { PutU32(b, 14, 124); }},
        {"two planes", [](Bytes& b) { PutU16(b, 26, 2); }},
        {"32 bits per pixel", [](Bytes& b) { PutU16(b, 28, 32); }},
        {"8 bits per pixel", [](Bytes& b) { PutU16(b, 28, 8); }},
        {"run-length compression", [](Bytes& b) { PutU32(b, 30, 1); }},
        {"bit-field compression", [](Bytes& b) { PutU32(b, 30, 3); }},
        {"zero width", [](Bytes& b) { PutU32(b, 18, 0); }},
        {"negative width", [](Bytes& b) { PutU32(b, 18, (uint32_t)-4); }},
        {"zero height", [](Bytes& b) { PutU32(b, 22, 0); }},
        {"negative height (top-down rows)", [](Bytes& b) { PutU32(b, 22, (uint32_t)-4); }},
        {"pixel offset inside the headers", [](Bytes& b) { PutU32(b, 10, 40); }},
        {"pixel offset past the end", [](Bytes& b) { PutU32(b, 10, 103); }},
        {"one row more than the bytes hold", [](Bytes& b) { PutU32(b, 22, 5); }},
        {"pixels pushed one byte past the end", [](Bytes& b) { PutU32(b, 10, 55); }},
        // 5 pixels take 15 bytes, a row 16: 4 rows fit unpadded, not padded.
        {"last row without its padding", [](Bytes& b) { b = MakeBitmap(5, 4, 0, 1); }},
        // 0x55555556 * 3 is 2 modulo 2^32: a 32-bit row size would be 4 bytes.
        {"row size wrapping 32 bits", [](Bytes& b) { PutU32(b, 18, 0x55555556u); }},
        // 12-byte rows times 0x15555556 is 8 modulo 2^32.
        {"image size wrapping 32 bits", [](Bytes& b) { PutU32(b, 22, 0x15555556u); }},
        {"largest width", [](Bytes& b) { PutU32(b, 18, 0x7FFFFFFFu); }},
        {"largest height", [](Bytes& b) { PutU32(b, 22, 0x7FFFFFFFu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = MakeBitmap(4, 4);
        c.damage(bytes);
        BitmapImage image{};
        EXPECT_FALSE(ParseBitmapImage(bytes.data(), bytes.size(), &image));
    }
}

// The same image packed, as Windows keeps a BITMAP resource: the file
// without its 14-byte file header, `colours` colour-table entries declared
// in the info header and placed before the pixels.
std::vector<unsigned char> MakePackedBitmap(int width, int height, uint32_t colours = 0) {
    std::vector<unsigned char> file = MakeBitmap(width, height, 4 * colours);
    std::vector<unsigned char> packed(file.begin() + 14, file.end());
    PutU32(packed, 32, colours);
    return packed;
}

TEST(BitmapImageTest, TakesPackedBitmapsInPlace) {
    struct Case {
        const char* name;
        int width, height;
        uint32_t colours;
        size_t rowBytes;
    };
    const Case cases[] = {
        {"rows need no fill", 4, 2, 0, 12},
        {"rows padded to 4 bytes", 5, 3, 0, 16},
        {"pixels after a declared colour table", 2, 2, 3, 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<unsigned char> bytes = MakePackedBitmap(c.width, c.height, c.colours);
        // Both entry points: the resource loader hands its bytes to the
        // same parser as the embedded files.
        for (auto parse : {ParsePackedBitmap, ParseBitmapImage}) {
            BitmapImage image{};
            ASSERT_TRUE(parse(bytes.data(), bytes.size(), &image));
            EXPECT_EQ(c.width, image.width);
            EXPECT_EQ(c.height, image.height);
            EXPECT_EQ(c.rowBytes, image.rowBytes);
            EXPECT_EQ(bytes.data() + 40 + 4 * c.colours, image.pixels);
        }
    }
}

TEST(BitmapImageTest, RefusesMalformedPackedBitmaps) {
    typedef std::vector<unsigned char> Bytes;
    // Each case damages a well-formed packed 4 x 4 image (88 bytes).
    struct Case {
        const char* name;
        void (*damage)(Bytes& bytes);
    };
    const Case cases[] = {
        {"no bytes at all", [](Bytes& b) { b.clear(); }},
        {"truncated info header", [](Bytes& b) { b.resize(39); }},
        {"a bitmap file header left in front",
         [](Bytes& b) {
             b = MakeBitmap(4, 4);
             b[0] = 'X';
         }},
        {"older 12-byte info header", [](Bytes& b) { PutU32(b, 0, 12); }},
        {"8 bits per pixel", [](Bytes& b) { PutU16(b, 14, 8); }},
        {"negative height (top-down rows)", [](Bytes& b) { PutU32(b, 8, (uint32_t)-4); }},
        {"last pixel byte missing", [](Bytes& b) { b.pop_back(); }},
        {"colour table pushing the pixels past the end", [](Bytes& b) { PutU32(b, 32, 1); }},
        // 2^30 entries of 4 bytes: a 32-bit pixel offset would wrap to 40, right
        // behind the info header, where the pixels of this image lie.
        {"colour table count wrapping 32 bits", [](Bytes& b) { PutU32(b, 32, 0x40000000u); }},
        {"largest height", [](Bytes& b) { PutU32(b, 8, 0x7FFFFFFFu); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Bytes bytes = MakePackedBitmap(4, 4);
        c.damage(bytes);
        BitmapImage image{};
        EXPECT_FALSE(ParsePackedBitmap(bytes.data(), bytes.size(), &image));
        EXPECT_FALSE(ParseBitmapImage(bytes.data(), bytes.size(), &image));
    }
}

}  // namespace
