// Frames as PNG pictures (frame_pictures.h), through libpng's simplified API.
#include "tests/support/frame_pictures.h"

#include <png.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>

namespace {

// GL's rows run bottom to top, a picture's top to bottom.
std::vector<unsigned char> FlipRows(const std::vector<unsigned char>& rgba, int width, int height) {
    std::vector<unsigned char> flipped(rgba.size());
    const size_t row = size_t(width) * 4;
    for (int y = 0; y < height; ++y) {
        // Row y lands at height - 1 - y: with 3 rows, 0 goes to 2, 1 stays and 2 goes to 0.
        // Flipping twice restores the input, so writing and reading share this function.
        std::memcpy(flipped.data() + row * size_t(height - 1 - y), rgba.data() + row * size_t(y), row);
    }
    return flipped;
}

}  // namespace

bool WriteFramePng(const RgbaFrame& frame, const std::string& path, bool withAlpha) {
    png_image image;
    // libpng's simplified API expects a zeroed structure with its version set before the first
    // call.
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(frame.width);
    image.height = png_uint_32(frame.height);
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rows = FlipRows(frame.rgba, frame.width, frame.height);
    if (!withAlpha) {
        image.format = PNG_FORMAT_RGB;
        // Packs 4-byte pixels into 3-byte ones in place. The second pixel moves from bytes 4-6 to
        // 3-5, so source and target overlap and memmove is needed. The unused tail stays in the
        // vector but is not written.
        for (size_t from = 0, to = 0; from < rows.size(); from += 4, to += 3) {
            std::memmove(rows.data() + to, rows.data() + from, 3);
        }
    }
    // A row stride of 0 means tightly packed rows, which matches the buffer with or without alpha.
    return png_image_write_to_file(&image, path.c_str(), 0, rows.data(), 0, nullptr) != 0;
}

// The frame is emptied first and filled only after the whole picture has been decoded, so a failed
// read leaves an empty frame.
bool ReadFramePng(const std::string& path, RgbaFrame* frame) {
    *frame = RgbaFrame{};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set after the header is read, which fills in the file's own format, and before
    // PNG_IMAGE_SIZE, which depends on it.
    image.format = PNG_FORMAT_RGBA;
    std::vector<unsigned char> rows(PNG_IMAGE_SIZE(image));
    if (!png_image_finish_read(&image, nullptr, rows.data(), 0, nullptr)) {
        png_image_free(&image);
        return false;
    }
    frame->width = int(image.width);
    frame->height = int(image.height);
    frame->rgba = FlipRows(rows, frame->width, frame->height);
    return true;
}

// Averages each factor x factor block. Columns and rows that do not fill a block are dropped:
// width 10 with factor 4 gives 2, and columns 8 and 9 are not read. The factor must be at least 1.
RgbaFrame ShrinkFrame(const RgbaFrame& frame, int factor) {
    RgbaFrame shrunk;
    shrunk.width = frame.width / factor;
    shrunk.height = frame.height / factor;
    // The loops below write only the three colours, so this fill is what makes the result opaque.
    shrunk.rgba.assign(size_t(shrunk.width) * shrunk.height * 4, 255);
    const int area = factor * factor;
    for (int y = 0; y < shrunk.height; ++y) {
        for (int x = 0; x < shrunk.width; ++x) {
            for (int c = 0; c < 3; ++c) {
                int sum = 0;
                for (int dy = 0; dy < factor; ++dy) {
                    for (int dx = 0; dx < factor; ++dx) {
                        sum +=
                            frame.rgba[(size_t(y * factor + dy) * frame.width + size_t(x * factor + dx)) * 4 + c];
                    }
                }
                // Adding half the area rounds to nearest: with factor 2, a sum of 10 gives (10 +
                // 2) / 4 = 3, where plain division gives 2.
                shrunk.rgba[(size_t(y) * shrunk.width + x) * 4 + c] = (unsigned char)((sum + area / 2) / area);
            }
        }
    }
    return shrunk;
}

RgbaFrame GrowFrame(const RgbaFrame& frame, int factor) {
    RgbaFrame grown;
    grown.width = frame.width * factor;
    grown.height = frame.height * factor;
    grown.rgba.resize(size_t(grown.width) * grown.height * 4);
    for (int y = 0; y < grown.height; ++y) {
        for (int x = 0; x < grown.width; ++x) {
            // Integer division repeats pixels: with factor 3, columns 0 to 2 all copy source
            // column 0, alpha included.
            std::memcpy(&grown.rgba[(size_t(y) * grown.width + x) * 4],
                        &frame.rgba[(size_t(y / factor) * frame.width + x / factor) * 4], 4);
        }
    }
    return grown;
}

RgbaFrame FrameDifference(const RgbaFrame& a, const RgbaFrame& b) {
    RgbaFrame difference = a;
    // Buffers of different length cannot be compared pixel by pixel, so the result is then a plain
    // copy of the first frame.
    if (a.rgba.size() != b.rgba.size()) return difference;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        int largest = 0;
        for (size_t c = 0; c < 3; ++c)
            largest = std::max(largest, std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c])));
        // Small differences are magnified to be visible: 5 levels show as 40, and 32 or more reach
        // full white.
        const unsigned char shown = (unsigned char)std::min(255, largest * 8);
        difference.rgba[i] = difference.rgba[i + 1] = difference.rgba[i + 2] = shown;
        difference.rgba[i + 3] = 255;
    }
    return difference;
}

FrameDistance MeasureFrameDistance(const RgbaFrame& a, const RgbaFrame& b) {
    FrameDistance distance = {0.0, 0.0, 0};
    // Frames that cannot be compared get the worst values, so they never pass for a match. This
    // also keeps count from being 0 in the divisions below.
    if (a.rgba.size() != b.rgba.size() || a.rgba.empty()) return {255.0, 1.0, 255};
    size_t far = 0, count = 0;
    double sum = 0.0;
    for (size_t i = 0; i < a.rgba.size(); i += 4) {
        // Counts colour channels, not pixels, and ignores alpha. Two pixels with one channel off
        // by 12 give a count of 6, a mean of 2.0 and a largest difference of 12.
        for (size_t c = 0; c < 3; ++c, ++count) {
            const int difference = std::abs(int(a.rgba[i + c]) - int(b.rgba[i + c]));
            sum += difference;
            if (difference > kFarLevels) ++far;
            distance.largestDifference = std::max(distance.largestDifference, difference);
        }
    }
    distance.meanDifference = sum / double(count);
    distance.farShare = double(far) / double(count);
    return distance;
}
