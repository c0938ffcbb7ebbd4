// The fit of an emulated mode's picture to its output, which the SDL
// backend's emulated modes and the web page's canvas share: the largest
// rectangle of the picture's aspect, centred, in whole pixels.
#include <gtest/gtest.h>

#include "platform/picture_fit/picture_fit.h"

namespace {

struct FitCase {
    int outputWidth, outputHeight, pictureWidth, pictureHeight;
    FittedPicture expected;
};

const FitCase fitCases[] = {
    {1920, 1080, 640, 480, {240, 0, 1440, 1080}},  // pillars beside it
    {640, 480, 640, 480, {0, 0, 640, 480}},        // edge to edge
    {640, 480, 800, 600, {0, 0, 640, 480}},        // scaled down, same aspect
    {1080, 1920, 640, 480, {0, 555, 1080, 810}},   // a portrait output: bars above and below
    {1921, 1080, 640, 480, {240, 0, 1440, 1080}},  // margins of 240 and 241
    {1024, 768, 0, 480, {0, 0, 1024, 768}},        // no picture size: the whole output
    {1, 1, 640, 480, {0, 0, 1, 0}},                // an output too small for a row
};

TEST(PictureFit, LargestCentredRectangleOfThePicturesAspect) {
    for (const FitCase& c : fitCases) {
        SCOPED_TRACE(testing::Message() << c.pictureWidth << "x" << c.pictureHeight << " on " << c.outputWidth
                                        << "x" << c.outputHeight);
        FittedPicture fitted = FitPicture(c.outputWidth, c.outputHeight, c.pictureWidth, c.pictureHeight);
        EXPECT_EQ(fitted.left, c.expected.left);
        EXPECT_EQ(fitted.top, c.expected.top);
        EXPECT_EQ(fitted.width, c.expected.width);
        EXPECT_EQ(fitted.height, c.expected.height);
    }
}

}  // namespace
