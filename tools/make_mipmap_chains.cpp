// Build-time tool: builds the mipmap chain of every embedded bitmap exactly
// as the texture loader would at start-up (gluBuild2DMipmaps in an offscreen
// Mesa context, with the loader's settings), reads every level back and
// writes them into one file that the build embeds beside the bitmaps. The
// show then uploads these levels instead of scaling and filtering the
// pictures at every start-up.
//
//   make_mipmap_chains OUTPUT
//
// Without an offscreen GL context it writes a file holding no chains (the
// loader then builds every chain itself, as before) and says so.
//
// File layout, all 32-bit little-endian words, pixel data 4-byte aligned:
//   chain count; per chain: resource id, level count, then per level:
//   width, height, byte offset of its pixels from the file start, byte length.
//   Pixels: blue, green, red, rows padded to 4 bytes.
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/egl/offscreen_gl.h"
#include "platform/embedded/embedded_bitmaps.h"
#include "scene/bitmap_image.h"

namespace {

const int kResourceIds[] = {116, 106, 114, 105, 109, 110, 111, 113};

void PutWord(std::vector<unsigned char>& out, size_t at, uint32_t word) {
    for (int i = 0; i < 4; ++i) out[at + i] = (unsigned char)(word >> (8 * i));
}

struct Level {
    uint32_t width, height;
    std::vector<unsigned char> pixels;
};

// The chain the loader builds for this bitmap, level by level.
std::vector<Level> BuildChain(const BitmapImage& image) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_BGR_EXT, GL_UNSIGNED_BYTE, image.pixels);
    std::vector<Level> levels;
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    for (GLint level = 0;; ++level) {
        GLint width = 0, height = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
        if (width <= 0 || height <= 0) break;
        Level out{uint32_t(width), uint32_t(height), {}};
        out.pixels.resize(size_t((width * 3 + 3) / 4 * 4) * height);
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGR_EXT, GL_UNSIGNED_BYTE, out.pixels.data());
        levels.push_back(std::move(out));
    }
    glDeleteTextures(1, &name);
    return glGetError() == GL_NO_ERROR ? levels : std::vector<Level>();
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT\n", argv[0]);
        return 2;
    }
    struct Chain {
        uint32_t resourceId;
        std::vector<Level> levels;
    };
    std::vector<Chain> chains;
    if (OpenOffscreenGL(1, 1)) {
        for (int id : kResourceIds) {
            const unsigned char* bytes = nullptr;
            size_t length = 0;
            BitmapImage image;
            if (!FindEmbeddedBitmap(id, &bytes, &length) || !ParseBitmapImage(bytes, length, &image)) continue;
            Chain chain{uint32_t(id), BuildChain(image)};
            if (!chain.levels.empty()) chains.push_back(std::move(chain));
        }
    } else {
        std::fprintf(stderr,
                     "make_mipmap_chains: no offscreen GL context; the show will build its mipmaps at start-up\n");
    }

    // Header first, then the pixels of every level in order.
    size_t headerWords = 1;
    for (const Chain& chain : chains) headerWords += 2 + 4 * chain.levels.size();
    std::vector<unsigned char> out(headerWords * 4);
    size_t at = 0;
    PutWord(out, at, uint32_t(chains.size()));
    at += 4;
    for (const Chain& chain : chains) {
        PutWord(out, at, chain.resourceId);
        PutWord(out, at + 4, uint32_t(chain.levels.size()));
        at += 8;
        for (const Level& level : chain.levels) {
            PutWord(out, at, level.width);
            PutWord(out, at + 4, level.height);
            PutWord(out, at + 8, uint32_t(out.size()));
            PutWord(out, at + 12, uint32_t(level.pixels.size()));
            at += 16;
            out.insert(out.end(), level.pixels.begin(), level.pixels.end());
        }
    }

    FILE* file = std::fopen(argv[1], "wb");
    if (!file || std::fwrite(out.data(), 1, out.size(), file) != out.size() || std::fclose(file) != 0) {
        std::fprintf(stderr, "make_mipmap_chains: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
