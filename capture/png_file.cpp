// PNG writer (see the header), on libpng's simplified interface: it picks
// the row filters and the compression itself.
#include "capture/png_file.h"

#include <png.h>

#include <cstring>

bool WritePngFile(const std::string& path, const unsigned char* rgb, int width, int height) {
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    // A row stride of 0 means tightly packed rows, top row first.
    const bool written = png_image_write_to_file(&image, path.c_str(), 0, rgb, 0, nullptr) != 0;
    png_image_free(&image);
    return written;
}
