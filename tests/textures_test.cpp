// The texture table in a real (offscreen Mesa) context: the embedded
// bitmaps become complete mipmapped textures, a missing or malformed one
// leaves its slot without an image, and pictures come out upright.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstdint>
#include <cstdio>
#include <vector>

#include "platform/egl/offscreen_gl.h"
#include "platform/embedded/embedded_bitmaps.h"
#include "scene/textures.h"
#include "tests/test_resource_table.h"

namespace {

// Level-0 size of each slot's texture: GLU scales the 800 x 600 collages
// to the nearest powers of two.
struct SlotSize {
    GLint width, height;
};
const SlotSize kSlotSizes[kSceneTextureCount] = {
    {1024, 512}, {512, 512}, {1024, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512}, {512, 512},
};

constexpr int kViewSize = 64;  // pixels, both sides of the offscreen frame

class TexturesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(OpenOffscreenGL(kViewSize, kViewSize));
        static bool described = false;
        if (!described) std::printf("GL: %s\n", DescribeOffscreenGL().c_str());
        described = true;
        RestoreBitmapResources();
        ResetSceneTextures();
    }
    void TearDown() override {
        RestoreBitmapResources();
        CloseOffscreenGL();
    }
};

GLint LevelParameter(GLuint name, GLint level, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, level, parameter, &value);
    return value;
}

GLint TextureParameter(GLuint name, GLenum parameter) {
    glBindTexture(GL_TEXTURE_2D, name);
    GLint value = -1;
    glGetTexParameteriv(GL_TEXTURE_2D, parameter, &value);
    return value;
}

std::vector<unsigned char> LevelZeroTexels(GLuint name) {
    glBindTexture(GL_TEXTURE_2D, name);
    std::vector<unsigned char> texels((size_t)LevelParameter(name, 0, GL_TEXTURE_WIDTH) *
                                      (size_t)LevelParameter(name, 0, GL_TEXTURE_HEIGHT) * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE, texels.data());
    return texels;
}

// Every level from the given level-0 size halving down to 1 x 1, and no
// level after it.
void ExpectFullMipmapChain(GLuint name, SlotSize size) {
    GLint level = 0;
    GLint width = size.width, height = size.height;
    for (;;) {
        SCOPED_TRACE(::testing::Message() << "level " << level);
        EXPECT_EQ(width, LevelParameter(name, level, GL_TEXTURE_WIDTH));
        EXPECT_EQ(height, LevelParameter(name, level, GL_TEXTURE_HEIGHT));
        if (width == 1 && height == 1) break;
        width = width > 1 ? width / 2 : 1;
        height = height > 1 ? height / 2 : 1;
        ++level;
    }
    EXPECT_EQ(0, LevelParameter(name, level + 1, GL_TEXTURE_WIDTH));
}

TEST_F(TexturesTest, EverySlotHoldsACompleteMipmappedTexture) {
    LoadSceneTextures();
    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        const GLuint name = sceneTextures[slot];
        ASSERT_NE(0u, name);
        for (int other = 0; other < slot; ++other) EXPECT_NE(sceneTextures[other], name);
        ExpectFullMipmapChain(name, kSlotSizes[slot]);
        EXPECT_EQ(GL_LINEAR, TextureParameter(name, GL_TEXTURE_MAG_FILTER));
        EXPECT_EQ(GL_LINEAR_MIPMAP_LINEAR, TextureParameter(name, GL_TEXTURE_MIN_FILTER));
    }
    EXPECT_EQ((GLenum)GL_NO_ERROR, glGetError());
}

TEST_F(TexturesTest, SecondRunGivesFreshNamesAndTheSameTexels) {
    LoadSceneTextures();
    GLuint firstNames[kSceneTextureCount];
    std::vector<unsigned char> firstTexels[kSceneTextureCount];
    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        firstNames[slot] = sceneTextures[slot];
        firstTexels[slot] = LevelZeroTexels(sceneTextures[slot]);
    }

    LoadSceneTextures();
    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        for (GLuint old : firstNames) EXPECT_NE(old, sceneTextures[slot]);
        EXPECT_EQ(kSlotSizes[slot].width, LevelParameter(sceneTextures[slot], 0, GL_TEXTURE_WIDTH));
        EXPECT_TRUE(LevelZeroTexels(sceneTextures[slot]) == firstTexels[slot]);
    }
}

TEST_F(TexturesTest, MissingOrMalformedBitmapLeavesANameWithoutAnImage) {
    // 109 (slot 4) is not there at all; 110 (slot 5) lost its last byte.
    const unsigned char* bytes = nullptr;
    size_t length = 0;
    ASSERT_TRUE(FindEmbeddedBitmap(110, &bytes, &length));
    HideBitmapResource(109);
    ReplaceBitmapResource(110, bytes, length - 1);

    LoadSceneTextures();
    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        const GLuint name = sceneTextures[slot];
        ASSERT_NE(0u, name);
        for (int other = 0; other < slot; ++other) EXPECT_NE(sceneTextures[other], name);
        if (slot == kSlotPlaceholder4 || slot == kSlotPlaceholder5) {
            EXPECT_EQ(0, LevelParameter(name, 0, GL_TEXTURE_WIDTH));
            // Nothing was set on a skipped slot: its filter is still GL's default.
            EXPECT_EQ(GL_NEAREST_MIPMAP_LINEAR, TextureParameter(name, GL_TEXTURE_MIN_FILTER));
        } else {
            ExpectFullMipmapChain(name, kSlotSizes[slot]);
        }
    }
}

// Every texel of every level, in the loader's row layout.
std::vector<unsigned char> AllLevelTexels(GLuint name) {
    std::vector<unsigned char> texels;
    glBindTexture(GL_TEXTURE_2D, name);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (GLint level = 0; LevelParameter(name, level, GL_TEXTURE_WIDTH) > 0; ++level) {
        const size_t size = (size_t)LevelParameter(name, level, GL_TEXTURE_WIDTH) *
                            (size_t)LevelParameter(name, level, GL_TEXTURE_HEIGHT) * 3;
        const size_t at = texels.size();
        texels.resize(at + size);
        glBindTexture(GL_TEXTURE_2D, name);
        glGetTexImage(GL_TEXTURE_2D, level, GL_BGR_EXT, GL_UNSIGNED_BYTE, &texels[at]);
    }
    return texels;
}

// The chains that the build made are what GLU makes at start-up: each slot
// is loaded twice, once from the embedded bitmap (the build's chain) and
// once from a copy of the same bytes (which GLU scales and filters), and
// every level of the two must agree texel for texel, with the same level
// range set on the texture.
TEST_F(TexturesTest, PrebuiltMipmapChainsEqualWhatGluBuilds) {
    static const int kResourceIds[kSceneTextureCount] = {116, 106, 114, 105, 109, 110, 111, 113};
    LoadSceneTextures();
    GLuint prebuilt[kSceneTextureCount];
    for (int slot = 0; slot < kSceneTextureCount; ++slot) prebuilt[slot] = sceneTextures[slot];

    std::vector<unsigned char> copies[kSceneTextureCount];
    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        const unsigned char* bytes = nullptr;
        size_t length = 0;
        ASSERT_TRUE(FindEmbeddedBitmap(kResourceIds[slot], &bytes, &length));
        copies[slot].assign(bytes, bytes + length);
        ReplaceBitmapResource(kResourceIds[slot], copies[slot].data(), length);
    }
    LoadSceneTextures();
    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        SCOPED_TRACE(::testing::Message() << "slot " << slot);
        const std::vector<unsigned char> texels = AllLevelTexels(prebuilt[slot]);
        EXPECT_GT(texels.size(), size_t(kSlotSizes[slot].width) * kSlotSizes[slot].height * 3);
        EXPECT_TRUE(texels == AllLevelTexels(sceneTextures[slot]));
        for (GLenum parameter : {GL_TEXTURE_BASE_LEVEL, GL_TEXTURE_MAX_LEVEL}) {
            EXPECT_EQ(TextureParameter(sceneTextures[slot], parameter),
                      TextureParameter(prebuilt[slot], parameter));
        }
    }
}

// A 50 x 30 picture in four flat quarters, as viewed: blue top-left, white
// top-right, red bottom-left, green bottom-right. Rows of 150 bytes carry
// 2 fill bytes, so a wrong unpack alignment shears the picture.
std::vector<unsigned char> MakeQuarteredBitmap() {
    const int width = 50, height = 30;
    const size_t rowBytes = 152;
    std::vector<unsigned char> bytes(54 + rowBytes * height, 0);
    auto put32 = [&bytes](size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i) bytes[at + i] = (unsigned char)(value >> (8 * i));
    };
    bytes[0] = 'B';
    bytes[1] = 'M';
    put32(2, (uint32_t)bytes.size());
    put32(10, 54);
    put32(14, 40);
    put32(18, width);
    put32(22, height);
    bytes[26] = 1;                            // planes
    bytes[28] = 24;                           // bits per pixel
    for (int row = 0; row < height; ++row) {  // row 0 is the bottom
        for (int column = 0; column < width; ++column) {
            const bool top = row >= height / 2, right = column >= width / 2;
            const unsigned char red = top == right ? 255 : 0;
            const unsigned char green = right ? 255 : 0;
            const unsigned char blue = top ? 255 : 0;
            unsigned char* pixel = &bytes[54 + row * rowBytes + column * 3];
            pixel[0] = blue;
            pixel[1] = green;
            pixel[2] = red;
        }
    }
    return bytes;
}

TEST_F(TexturesTest, PictureShowsUprightOnAQuadWithOriginBottomLeft) {
    const std::vector<unsigned char> picture = MakeQuarteredBitmap();
    ReplaceBitmapResource(109, picture.data(), picture.size());
    // An earlier pass may have left another alignment; the loader sets its own.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    LoadSceneTextures();

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, sceneTextures[kSlotPlaceholder4]);
    glColor3f(1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(-1, -1);
    glTexCoord2f(1, 0);
    glVertex2f(1, -1);
    glTexCoord2f(1, 1);
    glVertex2f(1, 1);
    glTexCoord2f(0, 1);
    glVertex2f(-1, 1);
    glEnd();
    glFinish();

    struct Probe {
        const char* name;
        int x, y;  // window pixels, (0, 0) at the bottom-left
        unsigned char red, green, blue;
    };
    const int nearSide = kViewSize / 4, farSide = kViewSize * 3 / 4;
    const Probe probes[] = {
        {"bottom-left", nearSide, nearSide, 255, 0, 0},
        {"bottom-right", farSide, nearSide, 0, 255, 0},
        {"top-left", nearSide, farSide, 0, 0, 255},
        {"top-right", farSide, farSide, 255, 255, 255},
    };
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    for (const Probe& probe : probes) {
        SCOPED_TRACE(probe.name);
        unsigned char rgb[3] = {};
        glReadPixels(probe.x, probe.y, 1, 1, GL_RGB, GL_UNSIGNED_BYTE, rgb);
        EXPECT_EQ(probe.red, rgb[0]);
        EXPECT_EQ(probe.green, rgb[1]);
        EXPECT_EQ(probe.blue, rgb[2]);
    }
}

}  // namespace
