// The GLU calls the show makes besides gluPerspective (gl_matrices.cpp):
// quadrics and their sphere, and mipmaps built from a picture of any size.
#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <new>
#include <vector>

#include "platform/gl_emulation/gl_internal.h"
#include "platform/gl_emulation/gl_mipmaps.h"
#include "platform/gl_emulation/gl_sphere.h"

namespace {

// What a quadric remembers. GLU's header only names the type, so handles
// are these settings under its name.
struct QuadricSettings {
    bool textured;
};

QuadricSettings* SettingsOf(GLUquadric* quadric) { return reinterpret_cast<QuadricSettings*>(quadric); }

// Start-up only: the levels of one picture.
std::vector<unsigned char> levelBuffer, nextLevelBuffer;

}  // namespace

GLUquadric* gluNewQuadric() { return reinterpret_cast<GLUquadric*>(new (std::nothrow) QuadricSettings{false}); }

void gluDeleteQuadric(GLUquadric* quadric) { delete SettingsOf(quadric); }

// Normals serve lighting, which this GL does not do.
void gluQuadricNormals(GLUquadric*, GLenum) {}

void gluQuadricTexture(GLUquadric* quadric, GLboolean textured) {
    if (quadric) SettingsOf(quadric)->textured = textured != GL_FALSE;
}

void gluSphere(GLUquadric* quadric, GLdouble radius, GLint slices, GLint stacks) {
    if (quadric) DrawQuadricSphere(radius, slices, stacks, SettingsOf(quadric)->textured);
}

GLint gluBuild2DMipmaps(GLenum target, GLint, GLsizei width, GLsizei height, GLenum format, GLenum type,
                        const void* data) {
    if (target != GL_TEXTURE_2D) return GLU_INVALID_ENUM;
    if (width < 1 || height < 1) return GLU_INVALID_VALUE;
    if ((format != GL_RGB && format != GL_BGR_EXT) || type != GL_UNSIGNED_BYTE) return GLU_INVALID_ENUM;
    if (!data) return GLU_INVALID_VALUE;

    int levelWidth = NearestPowerOfTwo(width), levelHeight = NearestPowerOfTwo(height);
    // Too large for the device: halved on both sides until it fits, as GLU
    // does when the proxy texture refuses.
    while (std::max(levelWidth, levelHeight) > MaxTextureSize()) {
        levelWidth = std::max(1, levelWidth / 2);
        levelHeight = std::max(1, levelHeight / 2);
    }
    const size_t rowBytes = RgbRowBytes(width, UnpackAlignment());
    levelBuffer.resize(size_t(levelWidth) * levelHeight * 3);
    MakeMipmapBase(static_cast<const unsigned char*>(data), width, height, rowBytes, format == GL_BGR_EXT,
                   levelBuffer.data(), levelWidth, levelHeight);
    for (int level = 0;; ++level) {
        StoreBoundTextureLevel(level, levelWidth, levelHeight, levelBuffer.data());
        if (levelWidth == 1 && levelHeight == 1) break;
        const int nextWidth = std::max(1, levelWidth / 2), nextHeight = std::max(1, levelHeight / 2);
        nextLevelBuffer.resize(size_t(nextWidth) * nextHeight * 3);
        HalveMipmapLevel(levelBuffer.data(), levelWidth, levelHeight, nextLevelBuffer.data());
        levelBuffer.swap(nextLevelBuffer);
        levelWidth = nextWidth;
        levelHeight = nextHeight;
    }
    return 0;
}
