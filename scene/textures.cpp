// The texture table: turns the eight bitmaps carried inside the executable
// into mipmapped textures of the current context. Leaves the last loaded
// slot bound to GL_TEXTURE_2D and the unpack alignment at 4.
#include "scene/textures.h"

#include <GL/glu.h>

#include <cstdint>

#include "platform/bitmap_resources.h"
#include "platform/mipmap_chains.h"
#include "scene/bitmap_image.h"

GLuint sceneTextures[kSceneTextureCount];

namespace {

// Resource id of each slot's bitmap, in slot order.
const uint8_t kSlotResourceIds[kSceneTextureCount] = {116, 106, 114, 105, 109, 110, 111, 113};

}  // namespace

void LoadSceneTextures() {
    // Names come first and for every slot, loaded or not: an effect binding
    // a slot without an image draws untextured rather than with a stale name.
    glGenTextures(kSceneTextureCount, sceneTextures);

    for (int slot = 0; slot < kSceneTextureCount; ++slot) {
        const unsigned char* bytes = nullptr;
        size_t length = 0;
        BitmapImage image;
        if (!FindBitmapResource(kSlotResourceIds[slot], &bytes, &length)) continue;
        if (!ParseBitmapImage(bytes, length, &image)) continue;

        // Bitmap rows are padded to 4 bytes.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glBindTexture(GL_TEXTURE_2D, sceneTextures[slot]);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
        // Bottom-up rows make texture coordinate (0, 0) the picture's
        // bottom-left corner. The build made the embedded pictures' chains
        // already (scaling the 800 x 600 collages to 1024 x 512 took most
        // of the start-up); any other bytes GLU scales and filters here,
        // reading them in place.
        MipmapChain chain;
        if (FindPrebuiltMipmapChain(kSlotResourceIds[slot], bytes, &chain)) {
            for (int level = 0; level < chain.levelCount; ++level) {
                const MipmapLevel& m = chain.levels[level];
                glTexImage2D(GL_TEXTURE_2D, level, 3, m.width, m.height, 0, GL_BGR_EXT, GL_UNSIGNED_BYTE,
                             m.pixels);
            }
            ReleasePrebuiltMipmapChain(chain);
        } else {
            gluBuild2DMipmaps(GL_TEXTURE_2D, 3, image.width, image.height, GL_BGR_EXT, GL_UNSIGNED_BYTE,
                              image.pixels);
        }
    }
}

void ResetSceneTextures() {
    for (GLuint& name : sceneTextures) name = 0;
}
