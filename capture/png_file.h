// Writing a picture of the show as a PNG file: 8-bit RGB, no interlace.
#pragma once

#include <string>

// rgb holds width x height pixels, top row first, 3 bytes each. False when
// the file cannot be written.
bool WritePngFile(const std::string& path, const unsigned char* rgb, int width, int height);
