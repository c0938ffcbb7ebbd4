// The bitmaps the build embedded: each of the eight ids is found, holds the
// file in the bitmap folder byte for byte, and reads as a 24-bit image of
// its slot's size. The pictures' looks are the art tools' tests.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/bitmap_resources.h"
#include "scene/bitmap_image.h"

namespace {

struct EmbeddedBitmap {
    int resourceId;
    int width, height;  // pixels
};
const EmbeddedBitmap kBitmaps[] = {
    {116, 800, 600}, {106, 512, 512}, {114, 800, 600}, {105, 512, 512},
    {109, 512, 512}, {110, 512, 512}, {111, 512, 512}, {113, 512, 512},
};

std::vector<unsigned char> ReadFile(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    return std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

TEST(EmbeddedBitmapsTest, EveryIdHoldsItsFileAsA24BitImage) {
    for (const EmbeddedBitmap& expected : kBitmaps) {
        SCOPED_TRACE(::testing::Message() << "resource " << expected.resourceId);
        const unsigned char* bytes = nullptr;
        size_t length = 0;
        ASSERT_TRUE(FindBitmapResource(expected.resourceId, &bytes, &length));

        const std::vector<unsigned char> file =
            ReadFile(std::string(BITMAP_DIR) + "/" + std::to_string(expected.resourceId) + ".bmp");
        ASSERT_EQ(file.size(), length);
        EXPECT_TRUE(std::equal(file.begin(), file.end(), bytes));

        BitmapImage image{};
        ASSERT_TRUE(ParseBitmapImage(bytes, length, &image));
        EXPECT_EQ(expected.width, image.width);
        EXPECT_EQ(expected.height, image.height);
    }
}

TEST(EmbeddedBitmapsTest, IdsOutsideTheTableAreNotFound) {
    for (int resourceId : {0, 104, 107, 112, 115, 117, -105}) {
        SCOPED_TRACE(resourceId);
        const unsigned char* bytes = nullptr;
        size_t length = 0;
        EXPECT_FALSE(FindBitmapResource(resourceId, &bytes, &length));
    }
}

}  // namespace
