// The eight pictures in the assets folder, read as the loader reads them:
// each a 24-bit bottom-up bitmap of its size whose content matches its
// description (the checkerboard's rule, the ring's radii, the title's bands,
// the collages' tones). Rows here are counted from the top of the picture.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <map>
#include <string>
#include <vector>

#include "scene/bitmap_image.h"

namespace {

struct Rgb {
    int r, g, b;
};

// The files stay loaded for the whole run: a BitmapImage points into them.
std::map<int, std::vector<unsigned char>> loadedFiles;

const std::vector<unsigned char>& PictureFile(int resourceId) {
    auto found = loadedFiles.find(resourceId);
    if (found != loadedFiles.end()) return found->second;
    const char* folder = std::getenv("AMBRELUNE_ASSETS");
    std::string path = std::string(folder ? folder : "assets") + "/" + std::to_string(resourceId) + ".bmp";
    std::ifstream file(path, std::ios::binary);
    return loadedFiles[resourceId] = std::vector<unsigned char>(std::istreambuf_iterator<char>(file), {});
}

// Fails the calling test (through ASSERT in the caller) when the file does
// not parse.
bool LoadPicture(int resourceId, BitmapImage* image) {
    const std::vector<unsigned char>& bytes = PictureFile(resourceId);
    return ParseBitmapImage(bytes.data(), bytes.size(), image);
}

Rgb PixelAt(const BitmapImage& image, int column, int rowFromTop) {
    const unsigned char* p =
        image.pixels + (size_t)(image.height - 1 - rowFromTop) * image.rowBytes + (size_t)column * 3;
    return {p[2], p[1], p[0]};
}

uint32_t ReadU32(const std::vector<unsigned char>& bytes, size_t at) {
    return (uint32_t)bytes[at] | ((uint32_t)bytes[at + 1] << 8) | ((uint32_t)bytes[at + 2] << 16) |
           ((uint32_t)bytes[at + 3] << 24);
}

struct PictureSize {
    int resourceId;
    int width, height;  // pixels
};
const PictureSize kPictures[] = {
    {105, 512, 512}, {106, 512, 512}, {109, 512, 512}, {110, 512, 512},
    {111, 512, 512}, {113, 512, 512}, {114, 800, 600}, {116, 800, 600},
};

TEST(PicturesTest, EveryFileIsAPlain24BitBottomUpBitmapOfItsSize) {
    for (const PictureSize& expected : kPictures) {
        SCOPED_TRACE(::testing::Message() << "picture " << expected.resourceId);
        BitmapImage image{};
        ASSERT_TRUE(LoadPicture(expected.resourceId, &image));
        EXPECT_EQ(expected.width, image.width);
        EXPECT_EQ(expected.height, image.height);
        EXPECT_EQ((size_t)expected.width * 3, image.rowBytes);  // 512 and 800 need no fill

        // Headers only, no colour table: the pixels start at byte 54 and
        // run to the end of the file.
        const std::vector<unsigned char>& bytes = PictureFile(expected.resourceId);
        EXPECT_EQ(54u, ReadU32(bytes, 10));
        EXPECT_EQ(bytes.data() + 54, image.pixels);
        EXPECT_EQ(54 + image.rowBytes * (size_t)image.height, bytes.size());
    }
}

// The Windows build carries each picture as a BITMAP resource, which is the
// file without its 14-byte file header; the same parser must find the same
// pixels in it.
TEST(PicturesTest, EveryPictureReadsTheSameAsAWindowsResource) {
    for (const PictureSize& expected : kPictures) {
        SCOPED_TRACE(::testing::Message() << "picture " << expected.resourceId);
        const std::vector<unsigned char>& bytes = PictureFile(expected.resourceId);
        ASSERT_GT(bytes.size(), 14u);
        BitmapImage fromFile{}, fromResource{};
        ASSERT_TRUE(ParseBitmapImage(bytes.data(), bytes.size(), &fromFile));
        ASSERT_TRUE(ParseBitmapImage(bytes.data() + 14, bytes.size() - 14, &fromResource));
        EXPECT_EQ(fromFile.width, fromResource.width);
        EXPECT_EQ(fromFile.height, fromResource.height);
        EXPECT_EQ(fromFile.rowBytes, fromResource.rowBytes);
        EXPECT_EQ(fromFile.pixels, fromResource.pixels);
    }
}

// A flipped or shifted board breaks the rule in some rows or columns.
TEST(PicturesTest, CheckerboardFollowsItsRuleOnEveryPixel) {
    BitmapImage image{};
    ASSERT_TRUE(LoadPicture(105, &image));
    int wrong = 0;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const int want = (column / 3 + row / 3) % 2 == 0 ? 255 : 0;
            const Rgb p = PixelAt(image, column, row);
            if (p.r != want || p.g != want || p.b != want) {
                if (wrong++ == 0)
                    ADD_FAILURE() << "first wrong pixel: column " << column << ", row " << row << ": " << p.r;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// Radii of the ring sprite's edges, in pixels, and how far from an edge its
// anti-aliasing may reach.
constexpr double kDiscRadius = 140.0;
constexpr double kRingInner = 178.0;
constexpr double kRingOuter = 219.0;
constexpr double kEdgeReach = 3.0;

// The sprite's centre as the picture shows it: the brightness-weighted mean
// of the pixel centres. False when the picture is black.
bool FindCentre(const BitmapImage& image, double* cx, double* cy) {
    double sum = 0, sumX = 0, sumY = 0;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const int value = PixelAt(image, column, row).r;
            sum += value;
            sumX += value * (column + 0.5);
            sumY += value * (row + 0.5);
        }
    }
    if (sum == 0) return false;
    *cx = sumX / sum;
    *cy = sumY / sum;
    return true;
}

// Sampled along 72 rays from the centre: white disc, black gap, white ring,
// black margin, each with a few pixels' room for the anti-aliased edges.
TEST(PicturesTest, RingSpriteRadiiHoldAroundTheCircle) {
    BitmapImage image{};
    ASSERT_TRUE(LoadPicture(106, &image));
    double cx = 0, cy = 0;
    ASSERT_TRUE(FindCentre(image, &cx, &cy));
    EXPECT_LE(std::hypot(cx - 256.0, cy - 256.0), 6.0);

    struct Span {
        double from, to;  // radii, pixels
        int value;
    };
    const Span spans[] = {{0, 138, 255}, {143, 175, 0}, {181, 216, 255}, {222, 250, 0}};
    for (int ray = 0; ray < 72; ++ray) {
        const double angle = ray * 5.0 * M_PI / 180.0;
        for (const Span& span : spans) {
            for (double r = span.from; r <= span.to; r += 1.0) {
                const int column = (int)std::floor(cx + r * std::cos(angle));
                const int row = (int)std::floor(cy + r * std::sin(angle));
                const int value = PixelAt(image, column, row).r;
                if (value != span.value) {
                    ADD_FAILURE() << "ray at " << ray * 5 << " degrees, radius " << r << ": " << value << ", want "
                                  << span.value;
                    return;
                }
            }
        }
    }
}

// Away from the edges every pixel is pure white or pure black, as its
// distance from the centre says; on each edge there are grey pixels.
TEST(PicturesTest, RingSpriteIsPureBlackAndWhiteExceptOnItsEdges) {
    BitmapImage image{};
    ASSERT_TRUE(LoadPicture(106, &image));
    double cx = 0, cy = 0;
    ASSERT_TRUE(FindCentre(image, &cx, &cy));
    const double edges[] = {kDiscRadius, kRingInner, kRingOuter};
    int wrong = 0;
    int greyOnEdge[3] = {0, 0, 0};
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const Rgb p = PixelAt(image, column, row);
            if ((p.r != p.g || p.g != p.b) && wrong++ == 0) {
                ADD_FAILURE() << "not grey at column " << column << ", row " << row;
            }
            const double d = std::hypot(column + 0.5 - cx, row + 0.5 - cy);
            bool onEdge = false;
            for (int e = 0; e < 3; ++e) {
                if (std::fabs(d - edges[e]) <= kEdgeReach) {
                    onEdge = true;
                    if (p.r != 0 && p.r != 255) ++greyOnEdge[e];
                }
            }
            if (onEdge) continue;
            const bool white = d < kDiscRadius || (d > kRingInner && d < kRingOuter);
            if (p.r != (white ? 255 : 0) && wrong++ == 0) {
                ADD_FAILURE() << "first wrong pixel: column " << column << ", row " << row << " at radius " << d
                              << ": " << p.r;
            }
        }
    }
    EXPECT_EQ(0, wrong);
    for (int e = 0; e < 3; ++e) {
        // At least one grey pixel for each pixel of circumference.
        EXPECT_GE(greyOnEdge[e], 2 * M_PI * edges[e]) << "edge at radius " << edges[e];
    }
}

struct Band {
    int top, bottom, left, right;  // inclusive, rows from the top
};
const Band kMainLine = {221, 269, 7, 504};
const Band kSecondLine = {271, 295, 325, 503};

bool Inside(const Band& band, int column, int row) {
    return row >= band.top && row <= band.bottom && column >= band.left && column <= band.right;
}

TEST(PicturesTest, TitleCardIsBlackOutsideItsTwoBands) {
    BitmapImage image{};
    ASSERT_TRUE(LoadPicture(113, &image));
    int wrong = 0;
    for (int row = 0; row < image.height; ++row) {
        for (int column = 0; column < image.width; ++column) {
            const Rgb p = PixelAt(image, column, row);
            EXPECT_TRUE(p.r == p.g && p.g == p.b) << "not grey at " << column << ", " << row;
            if (Inside(kMainLine, column, row) || Inside(kSecondLine, column, row)) continue;
            if (p.r != 0 && wrong++ == 0) {
                ADD_FAILURE() << "first lit pixel outside the bands: column " << column << ", row " << row;
            }
        }
    }
    EXPECT_EQ(0, wrong);
}

// Each line's ink spans its band: lit pixels within a few pixels of all four
// sides, full white in the strokes, and grey anti-aliased edges.
TEST(PicturesTest, TitleCardLetteringFillsBothBands) {
    BitmapImage image{};
    ASSERT_TRUE(LoadPicture(113, &image));
    constexpr int kNear = 4;  // pixels
    for (const Band& band : {kMainLine, kSecondLine}) {
        SCOPED_TRACE(::testing::Message() << "band from row " << band.top);
        int top = image.height, bottom = -1, left = image.width, right = -1;
        int white = 0, grey = 0, lit = 0;
        for (int row = band.top; row <= band.bottom; ++row) {
            for (int column = band.left; column <= band.right; ++column) {
                const int value = PixelAt(image, column, row).r;
                if (value == 255) ++white;
                if (value > 0 && value < 255) ++grey;
                if (value < 128) continue;
                ++lit;
                top = std::min(top, row);
                bottom = std::max(bottom, row);
                left = std::min(left, column);
                right = std::max(right, column);
            }
        }
        EXPECT_LE(top, band.top + kNear);
        EXPECT_GE(bottom, band.bottom - kNear);
        EXPECT_LE(left, band.left + kNear);
        EXPECT_GE(right, band.right - kNear);
        const int area = (band.bottom - band.top + 1) * (band.right - band.left + 1);
        EXPECT_GT(lit, area / 8) << "too little ink for lettering";
        EXPECT_LT(lit, area * 3 / 4) << "a filled block, not lettering";
        EXPECT_GT(white, 0);
        EXPECT_GT(grey, 0) << "edges are not anti-aliased";
    }
}

// Near black: the largest channel below 32. Bright: luma (0.299 R + 0.587 G
// + 0.114 B) of 170 or more, which the overlays' 1.5x brightness shows at
// full intensity. The targets and tolerances are those the art was made to.
struct CollageTone {
    int resourceId;
    double meanR, meanG, meanB;  // 0..255
    double nearBlackShare;
    double brightShare, brightTolerance;
};
const CollageTone kCollages[] = {
    {116, 81, 76, 58, 0.45, 0.13, 0.03},  // collage A: muted olive and sepia
    {114, 75, 47, 20, 0.45, 0.0, 0.01},   // collage B: dark amber, next to no bright pixels
};
constexpr double kMeanTolerance = 4.0;    // levels of 255, each channel
constexpr double kShareTolerance = 0.03;  // of all pixels

TEST(PicturesTest, CollagesHaveTheirToneAndShares) {
    for (const CollageTone& want : kCollages) {
        SCOPED_TRACE(::testing::Message() << "collage " << want.resourceId);
        BitmapImage image{};
        ASSERT_TRUE(LoadPicture(want.resourceId, &image));
        double sumR = 0, sumG = 0, sumB = 0;
        long nearBlack = 0, bright = 0;
        for (int row = 0; row < image.height; ++row) {
            for (int column = 0; column < image.width; ++column) {
                const Rgb p = PixelAt(image, column, row);
                sumR += p.r;
                sumG += p.g;
                sumB += p.b;
                if (std::max(p.r, std::max(p.g, p.b)) < 32) ++nearBlack;
                if (0.299 * p.r + 0.587 * p.g + 0.114 * p.b >= 170.0) ++bright;
            }
        }
        const double n = (double)image.width * image.height;
        EXPECT_NEAR(want.meanR, sumR / n, kMeanTolerance);
        EXPECT_NEAR(want.meanG, sumG / n, kMeanTolerance);
        EXPECT_NEAR(want.meanB, sumB / n, kMeanTolerance);
        EXPECT_NEAR(want.nearBlackShare, nearBlack / n, kShareTolerance);
        EXPECT_NEAR(want.brightShare, bright / n, want.brightTolerance);
    }
}

// A white digit fills the middle of each placeholder; the ground around it
// is coloured, with each of red, green and blue leading somewhere.
TEST(PicturesTest, PlaceholdersShowAWhiteDigitOnAColouredGround) {
    for (int resourceId : {109, 110, 111}) {
        SCOPED_TRACE(::testing::Message() << "placeholder " << resourceId);
        BitmapImage image{};
        ASSERT_TRUE(LoadPicture(resourceId, &image));
        long whiteInMiddle = 0;
        bool leads[3] = {false, false, false};
        for (int row = 0; row < image.height; ++row) {
            for (int column = 0; column < image.width; ++column) {
                const Rgb p = PixelAt(image, column, row);
                const bool middle = row >= 128 && row < 384 && column >= 128 && column < 384;
                if (middle && p.r >= 240 && p.g >= 240 && p.b >= 240) ++whiteInMiddle;
                leads[0] |= p.r > p.g + 60 && p.r > p.b + 60;
                leads[1] |= p.g > p.r + 60 && p.g > p.b + 60;
                leads[2] |= p.b > p.r + 60 && p.b > p.g + 60;
            }
        }
        EXPECT_GT(whiteInMiddle, 256 * 256 / 6);
        EXPECT_TRUE(leads[0] && leads[1] && leads[2]);
    }
}

}  // namespace
