// Texture objects: names, binding, filters and mipmap levels. Images arrive
// as GL 1.1 takes them (RGB or BGR bytes, rows aligned as unpacking says)
// and go to WebGL as packed RGB; a level may also be made empty and filled
// from the canvas (glCopyTexSubImage2D). A texture is sampled only when GL
// 1.1 would sample it: an image at level 0 and, for a mipmap filter, every
// level down to 1 x 1 in its size.
#include <GL/gl.h>

#include <algorithm>
#include <vector>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/gl_internal.h"
#include "platform/gl_emulation/webgl_device.h"

namespace {

constexpr int kMaxNames = kMaxTextureNames;
constexpr int kMaxLevels = kMaxTextureLevels;

TextureObject (&textures)[kMaxNames] = currentGl.textures.objects;
uint32_t& bound = currentGl.textures.bound;
int& unpackAlignment = currentGl.textures.unpackAlignment;
std::vector<unsigned char> packed;  // start-up only, space for the rows of one level

bool UsesMipmaps(GLenum filter) { return filter != GL_NEAREST && filter != GL_LINEAR; }

bool IsPowerOfTwo(int n) { return n > 0 && (n & (n - 1)) == 0; }

bool Complete(const TextureObject& texture) {
    if (!texture.device || texture.width[0] == 0) return false;
    if (!UsesMipmaps(texture.minFilter)) return true;
    int width = texture.width[0], height = texture.height[0];
    for (int level = 1; width > 1 || height > 1; ++level) {
        width = std::max(1, width / 2);
        height = std::max(1, height / 2);
        if (level >= kMaxLevels || texture.width[level] != width || texture.height[level] != height) return false;
    }
    return true;
}

}  // namespace

uint32_t BoundSampleableTexture() { return Complete(textures[bound]) ? textures[bound].device : 0; }

int UnpackAlignment() { return unpackAlignment; }

int MaxTextureSize() { return std::min(DeviceMaxTextureSize(), 1 << (kMaxLevels - 1)); }

void StoreBoundTextureLevel(int level, int width, int height, const unsigned char* rgb) {
    if (level < 0 || level >= kMaxLevels) return;
    TextureObject& texture = textures[bound];
    if (!texture.device) {
        texture.device = CreateDeviceTexture();
        if (!texture.device) return;
        SetDeviceTextureFilters(texture.device, texture.minFilter, texture.magFilter);
    }
    SetDeviceTextureLevel(texture.device, level, width, height, rgb);
    texture.width[level] = width;
    texture.height[level] = height;
}

void glGenTextures(GLsizei count, GLuint* names) {
    for (GLsizei i = 0; i < count; ++i) {
        names[i] = 0;
        for (GLuint name = 1; name < kMaxNames; ++name) {
            if (!textures[name].named) {
                textures[name].named = true;
                names[i] = name;
                break;
            }
        }
    }
}

void glBindTexture(GLenum target, GLuint name) {
    if (target != GL_TEXTURE_2D || name >= kMaxNames) return;
    textures[name].named = true;
    bound = name;
}

void glTexParameteri(GLenum target, GLenum parameter, GLint value) {
    if (target != GL_TEXTURE_2D) return;
    TextureObject& texture = textures[bound];
    if (parameter == GL_TEXTURE_MIN_FILTER) texture.minFilter = GLenum(value);
    else if (parameter == GL_TEXTURE_MAG_FILTER) texture.magFilter = GLenum(value);
    else return;
    if (texture.device) SetDeviceTextureFilters(texture.device, texture.minFilter, texture.magFilter);
}

void glPixelStorei(GLenum name, GLint value) {
    if (name == GL_UNPACK_ALIGNMENT && (value == 1 || value == 2 || value == 4 || value == 8))
        unpackAlignment = value;
}

void glGetTexLevelParameteriv(GLenum target, GLint level, GLenum parameter, GLint* value) {
    if (target != GL_TEXTURE_2D || level < 0 || level >= kMaxLevels) return;
    const TextureObject& texture = textures[bound];
    const bool held = texture.width[level] > 0;
    if (parameter == GL_TEXTURE_WIDTH) *value = texture.width[level];
    if (parameter == GL_TEXTURE_HEIGHT) *value = texture.height[level];
    // Every level is held as 8-bit RGB (glTexImage2D below).
    if (parameter == GL_TEXTURE_INTERNAL_FORMAT) *value = GL_RGB;
    if (parameter == GL_TEXTURE_RED_SIZE || parameter == GL_TEXTURE_GREEN_SIZE ||
        parameter == GL_TEXTURE_BLUE_SIZE)
        *value = held ? 8 : 0;
    if (parameter == GL_TEXTURE_ALPHA_SIZE) *value = 0;
}

void glCopyTexSubImage2D(GLenum target, GLint level, GLint xOffset, GLint yOffset, GLint x, GLint y, GLsizei width,
                         GLsizei height) {
    if (target != GL_TEXTURE_2D || level < 0 || level >= kMaxLevels || width < 0 || height < 0) return;
    TextureObject& texture = textures[bound];
    if (xOffset < 0 || yOffset < 0 || xOffset + width > texture.width[level] ||
        yOffset + height > texture.height[level]) {
        return;
    }
    // What was drawn before the copy goes first.
    FlushBatch();
    if (DrawingDiscarded()) {
        // Nothing was drawn to copy from: the level is left without an
        // image, so that whoever made it can tell (glGetTexLevelParameteriv)
        // and not take it for the picture.
        texture.width[level] = texture.height[level] = 0;
        return;
    }
    CopyToDeviceTexture(texture.device, level, xOffset, yOffset, x, y, width, height);
}

void glTexImage2D(GLenum target, GLint level, GLint internalFormat, GLsizei width, GLsizei height, GLint border,
                  GLenum format, GLenum type, const GLvoid* pixels) {
    // GL 1.1's rules: power-of-two sides, no border. Internal formats are
    // taken as RGB: every picture of the show is, and so is the canvas that
    // an empty level is later filled from.
    (void)internalFormat;
    if (target != GL_TEXTURE_2D || level < 0 || level >= kMaxLevels || border != 0) return;
    if (!IsPowerOfTwo(width) || !IsPowerOfTwo(height) || std::max(width, height) > MaxTextureSize()) return;
    if (type != GL_UNSIGNED_BYTE) return;
    if (!pixels) {
        if (format == GL_RGB || format == GL_RGBA || format == GL_BGR_EXT) {
            StoreBoundTextureLevel(level, width, height, nullptr);
        }
        return;
    }
    if (format != GL_RGB && format != GL_BGR_EXT) return;

    const size_t rowBytes = RgbRowBytes(width, unpackAlignment);
    packed.resize(size_t(width) * height * 3);
    const unsigned char* in = static_cast<const unsigned char*>(pixels);
    const bool bgr = format == GL_BGR_EXT;
    for (int y = 0; y < height; ++y) {
        const unsigned char* row = in + rowBytes * size_t(y);
        unsigned char* to = packed.data() + size_t(y) * width * 3;
        for (int x = 0; x < width; ++x, row += 3, to += 3) {
            to[0] = row[bgr ? 2 : 0];
            to[1] = row[1];
            to[2] = row[bgr ? 0 : 2];
        }
    }
    StoreBoundTextureLevel(level, width, height, packed.data());
}
