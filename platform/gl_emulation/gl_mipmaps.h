// The mipmap chain that gluBuild2DMipmaps makes of a picture, computed on
// the CPU: the picture scaled to the nearest power-of-two size, then halved
// level by level down to 1 x 1. No GL here, so the native tests can hold it
// against Mesa's GLU.
#pragma once

#include <cstddef>

// GLU's size for a level 0: the power of two nearest to size, ties going up
// (3 -> 4, 5 -> 4, 6 -> 8, 800 -> 1024, 600 -> 512).
int NearestPowerOfTwo(int size);

// Level 0 from a picture of width x height whose rows lie rowBytes apart,
// 3 bytes a pixel (blue first when sourceIsBgr): red, green, blue, rows
// packed, outWidth x outHeight. A picture of another size is scaled by the
// average over each output pixel's footprint, rounded down, as GLU scales.
void MakeMipmapBase(const unsigned char* source, int width, int height, size_t rowBytes, bool sourceIsBgr,
                    unsigned char* out, int outWidth, int outHeight);

// The next level of a packed RGB level: max(1, width / 2) x max(1, height / 2).
// GLU rounds the average of a 2 x 2 block to nearest and that of a pair
// (once one side is down to 1) down; so does this.
void HalveMipmapLevel(const unsigned char* level, int width, int height, unsigned char* out);
