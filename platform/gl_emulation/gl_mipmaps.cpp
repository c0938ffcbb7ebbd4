// gluBuild2DMipmaps' pictures, level by level, on the CPU (see gl_mipmaps.h).
#include "platform/gl_emulation/gl_mipmaps.h"

#include <algorithm>
#include <cmath>

// Picks a power-of-two side, fills a level of that size from the source picture, and then derives
// each smaller level from the one before. MakeMipmapBase removes row padding and puts red first,
// which is the packed layout HalveMipmapLevel expects as input and writes as output. The caller
// owns the buffers and must size them for the output. A size below 1 yields a side of 1.
int NearestPowerOfTwo(int size) {
    int lower = 1;
    while (lower * 2 <= size) lower *= 2;
    // Halfway between two powers counts as nearer to the upper one.
    return (size - lower) * 2 >= lower ? lower * 2 : lower;
}

void MakeMipmapBase(const unsigned char* source, int width, int height, size_t rowBytes, bool sourceIsBgr,
                    unsigned char* out, int outWidth, int outHeight) {
    const int red = sourceIsBgr ? 2 : 0, blue = sourceIsBgr ? 0 : 2;
    // At equal size no averaging is needed: the bytes are only reordered and the row padding
    // dropped.
    if (width == outWidth && height == outHeight) {
        for (int y = 0; y < height; ++y) {
            const unsigned char* in = source + rowBytes * size_t(y);
            unsigned char* to = out + size_t(y) * size_t(width) * 3;
            for (int x = 0; x < width; ++x, in += 3, to += 3) {
                to[0] = in[red];
                to[1] = in[1];
                to[2] = in[blue];
            }
        }
        return;
    }
    // Each output pixel covers stepX x stepY source pixels, fractions of
    // the pixels on its edges included; their average by covered area.
    const double stepX = double(width) / outWidth, stepY = double(height) / outHeight;
    // Dividing by the footprint's area turns the weighted sum into an average. Scaling a width of
    // 3 to 4 gives stepX 0.75, so column 1 spans 0.75 to 1.5 and takes 0.25 of pixel 0 and 0.5 of
    // pixel 1.
    const double area = stepX * stepY;
    for (int row = 0; row < outHeight; ++row) {
        const double top = row * stepY, bottom = (row + 1) * stepY;
        // Rounding in bottom could carry the ceiling one row past the picture; the minimum keeps
        // the reads inside it.
        const int firstY = int(top), endY = std::min(height, int(std::ceil(bottom)));
        for (int column = 0; column < outWidth; ++column) {
            const double left = column * stepX, right = (column + 1) * stepX;
            const int firstX = int(left), endX = std::min(width, int(std::ceil(right)));
            double sum[3] = {0.0, 0.0, 0.0};
            for (int y = firstY; y < endY; ++y) {
                const double coverY = std::min(bottom, y + 1.0) - std::max(top, double(y));
                const unsigned char* in = source + rowBytes * size_t(y) + size_t(firstX) * 3;
                for (int x = firstX; x < endX; ++x, in += 3) {
                    const double cover = coverY * (std::min(right, x + 1.0) - std::max(left, double(x)));
                    sum[0] += cover * in[red];
                    sum[1] += cover * in[1];
                    sum[2] += cover * in[blue];
                }
            }
            unsigned char* to = out + (size_t(row) * size_t(outWidth) + size_t(column)) * 3;
            // The cast drops the fraction. The cap matters because rounding in the sum could lift
            // a full 255 slightly above what a byte holds.
            for (int k = 0; k < 3; ++k) to[k] = (unsigned char)std::min(255.0, sum[k] / area);
        }
    }
}

void HalveMipmapLevel(const unsigned char* level, int width, int height, unsigned char* out) {
    // A side that has reached 1 stays there while the other goes on shrinking: 4 x 1, 2 x 1, 1 x
    // 1.
    const int outWidth = std::max(1, width / 2), outHeight = std::max(1, height / 2);
    const size_t rowBytes = size_t(width) * 3;
    for (int row = 0; row < outHeight; ++row) {
        for (int column = 0; column < outWidth; ++column) {
            unsigned char* to = out + (size_t(row) * size_t(outWidth) + size_t(column)) * 3;
            if (width > 1 && height > 1) {
                const unsigned char* a = level + size_t(2 * row) * rowBytes + size_t(2 * column) * 3;
                const unsigned char* b = a + rowBytes;
                // Adding 2 before dividing by 4 rounds to nearest, halves up: a sum of 6 gives 2,
                // a sum of 5 gives 1.
                for (int k = 0; k < 3; ++k) to[k] = (unsigned char)((a[k] + a[k + 3] + b[k] + b[k + 3] + 2) / 4);
            } else {
                // One side is 1: pairs along the other.
                const size_t next = width > 1 ? 3 : rowBytes;
                // A 1 x 1 level must not be passed in: it has no second pixel, and next would
                // point past its three bytes.
                const unsigned char* a = level + (width > 1 ? size_t(2 * column) * 3 : size_t(2 * row) * rowBytes);
                for (int k = 0; k < 3; ++k) to[k] = (unsigned char)((a[k] + a[k + next]) / 2);
            }
        }
    }
}
