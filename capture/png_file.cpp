// PNG writer (see the header): signature, IHDR, one IDAT, IEND; each chunk
// with its CRC-32 from zlib.
#include "capture/png_file.h"

#include <zlib.h>

#include <cstdio>
#include <cstdint>
#include <vector>

namespace {

const unsigned char kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
const unsigned char kFilterUp = 2;  // each byte minus the one above it

void PutBigEndian(std::vector<unsigned char>& out, uint32_t value) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back((unsigned char)(value >> shift));
}

bool WriteChunk(FILE* file, const char type[4], const std::vector<unsigned char>& data) {
    std::vector<unsigned char> chunk;
    PutBigEndian(chunk, uint32_t(data.size()));
    chunk.insert(chunk.end(), type, type + 4);
    chunk.insert(chunk.end(), data.begin(), data.end());
    // The CRC covers the type and the data, not the length.
    const uLong crc = crc32(crc32(0L, Z_NULL, 0), chunk.data() + 4, uInt(chunk.size() - 4));
    PutBigEndian(chunk, uint32_t(crc));
    return std::fwrite(chunk.data(), 1, chunk.size(), file) == chunk.size();
}

}  // namespace

bool WritePngFile(const std::string& path, const unsigned char* rgb, int width, int height) {
    const size_t rowBytes = size_t(width) * 3;
    std::vector<unsigned char> filtered((rowBytes + 1) * size_t(height));
    for (int y = 0; y < height; ++y) {
        unsigned char* out = &filtered[(rowBytes + 1) * y];
        const unsigned char* row = rgb + rowBytes * y;
        out[0] = kFilterUp;
        for (size_t i = 0; i < rowBytes; ++i) out[1 + i] = (unsigned char)(row[i] - (y ? row[i - rowBytes] : 0));
    }
    uLongf packedSize = compressBound(uLong(filtered.size()));
    std::vector<unsigned char> packed(packedSize);
    if (compress2(packed.data(), &packedSize, filtered.data(), uLong(filtered.size()), 9) != Z_OK) return false;
    packed.resize(packedSize);

    std::vector<unsigned char> header;
    PutBigEndian(header, uint32_t(width));
    PutBigEndian(header, uint32_t(height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, filter set 0, no interlace

    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    bool written = std::fwrite(kSignature, 1, sizeof kSignature, file) == sizeof kSignature &&
                   WriteChunk(file, "IHDR", header) && WriteChunk(file, "IDAT", packed) &&
                   WriteChunk(file, "IEND", {});
    return std::fclose(file) == 0 && written;
}
