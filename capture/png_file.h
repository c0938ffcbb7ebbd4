// A minimal PNG writer: 8-bit RGB, no interlace, every row with the "Up"
// filter, compressed with zlib. Enough for pictures of the show.
#pragma once

#include <string>

// rgb holds width x height pixels, top row first, 3 bytes each. False when
// the file cannot be written.
bool WritePngFile(const std::string& path, const unsigned char* rgb, int width, int height);
