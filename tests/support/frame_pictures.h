// Whole frames as pictures, for the pixel tests: RGBA frames as glReadPixels
// gives them (bottom row first) written to and read from PNG files (top row
// first, as a viewer shows them), their difference as a picture a person
// can look at, and the measure of how far two frames are apart.
#pragma once

#include <string>
#include <vector>

// width x height RGBA pixels, bottom row first.
struct RgbaFrame {
    int width = 0, height = 0;
    std::vector<unsigned char> rgba;
};

// withAlpha false: red, green and blue only (a picture of a frame shrunk
// for keeping, whose alpha says nothing).
bool WriteFramePng(const RgbaFrame& frame, const std::string& path, bool withAlpha = true);
// False (and the frame left empty) when the file is missing or is no PNG.
bool ReadFramePng(const std::string& path, RgbaFrame* frame);

// The frame made factor times smaller each way, every pixel the mean of its
// block, rounded; alpha 255. Sides that factor does not divide lose their
// last pixels.
RgbaFrame ShrinkFrame(const RgbaFrame& frame, int factor);
// The frame made factor times larger each way, every pixel a block.
RgbaFrame GrowFrame(const RgbaFrame& frame, int factor);

// Per pixel, the largest of its channels' differences, times 8 so that a
// step of one level shows; black where the two agree. Frames of one size.
RgbaFrame FrameDifference(const RgbaFrame& a, const RgbaFrame& b);

// How far apart two frames of one size are, over the colour channels
// (alpha left out: a window shows none of it).
struct FrameDistance {
    double meanDifference;  // mean absolute difference, in levels
    double farShare;        // share of channel values more than kFarLevels apart
    int largestDifference;  // in levels
};
constexpr int kFarLevels = 24;
FrameDistance MeasureFrameDistance(const RgbaFrame& a, const RgbaFrame& b);
