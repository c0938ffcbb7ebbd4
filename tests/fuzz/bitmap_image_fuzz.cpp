// libFuzzer target for the bitmap parser: any bytes at all must be either
// refused or accepted with an image that lies wholly inside them. Built and
// run by scripts/test-fuzz.sh with AddressSanitizer and UBSan, so a read past
// the bytes ends the run even where a check below would not see it.
#include "scene/bitmap_image.h"

#include <cstdlib>

namespace {

// The loader reads every row up to its padding; touching the first and the
// last byte of each row lets AddressSanitizer catch a row that overhangs.
unsigned TouchRows(const BitmapImage& image) {
    unsigned sum = 0;
    for (int row = 0; row < image.height; ++row) {
        const unsigned char* first = image.pixels + (size_t)row * image.rowBytes;
        sum += first[0] + first[image.rowBytes - 1];
    }
    return sum;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const unsigned char* bytes, size_t length) {
    BitmapImage image;
    if (!ParseBitmapImage(bytes, length, &image)) return 0;

    // What the texture loader relies on, checked without trusting the parser.
    const bool sane = image.width > 0 && image.height > 0 && image.rowBytes % 4 == 0 &&
                      image.rowBytes >= (size_t)image.width * 3 && image.rowBytes < (size_t)image.width * 3 + 4 &&
                      image.pixels >= bytes && image.pixels <= bytes + length &&
                      (size_t)image.height <= (size_t)(bytes + length - image.pixels) / image.rowBytes;
    if (!sane) abort();

    volatile unsigned sink = TouchRows(image);
    (void)sink;
    return 0;
}
