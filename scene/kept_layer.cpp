// Kept layers (kept_layer.h): the band a layer covers, when it is made
// again, how it is made from its routines' passes and how it is added.
// Power-of-two RGBA8 textures, nearest sampling and glCopyTexSubImage2D:
// all of it OpenGL 1.1.
#include "scene/kept_layer.h"

#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/clock.h"
#include "scene/textures.h"

namespace {

// Everything a layer's pixels depend on besides its routines (the anchors
// and the pictures' contents are made anew only by a start-up, which
// forgets every layer). Only 4-byte fields: compared with memcmp.
struct LayerKey {
    GLint viewport[4];
    GLint band[4];  // x, y, width, height: the part of the viewport drawn into
    GLfloat projection[16];
    GLuint pictures[kSceneTextureCount];
};

struct KeptLayer {
    bool made;    // key is what the layer was last made for
    bool usable;  // the texture holds the layer; otherwise the passes are drawn
    LayerKey key;
    GLuint texture;  // a name of the current context, 0 until first needed
    GLint textureWidth, textureHeight;
};

struct KeptLayerState {
    KeptLayer layers[kKeptLayerCount] = {};
    bool lastAdded = false;  // what KeptLayerAdded tells
    bool refused = false;    // RefuseKeptLayers
    bool held = false;       // HoldKeptLayers
};
KeptLayerState kept;

GLint PowerOfTwoAtLeast(GLint n) {
    GLint side = 1;
    while (side < n && side < (1 << 30)) side *= 2;
    return side;
}

void CurrentKey(LayerKey* key) {
    glGetIntegerv(GL_VIEWPORT, key->viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, key->projection);
    const GLint* view = key->viewport;
    GLint left = view[0], bottom = view[1], right = view[0] + view[2], top = view[1] + view[3];
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        GLint box[4];
        glGetIntegerv(GL_SCISSOR_BOX, box);
        left = std::max(left, box[0]);
        bottom = std::max(bottom, box[1]);
        right = std::min(right, box[0] + box[2]);
        top = std::min(top, box[1] + box[3]);
    }
    key->band[0] = left;
    key->band[1] = bottom;
    key->band[2] = std::max(0, right - left);
    key->band[3] = std::max(0, top - bottom);
    std::memcpy(key->pictures, sceneTextures, sizeof key->pictures);
}

void BoundLevelSize(GLint* width, GLint* height) {
    *width = *height = 0;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
}

// Whether the bound texture keeps every byte of the frame: 8 bits in each
// of red, green and blue, no fewer (they would round the light) and no
// more (the copy would then not give back the frame's own bytes); alpha
// the same, unless the frame keeps no alpha (a canvas without it), where
// the layer's alpha adds to nothing.
bool BoundLevelHoldsBytes() {
    const GLenum channels[4] = {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE,
                                GL_TEXTURE_ALPHA_SIZE};
    GLint bits[4] = {};
    for (int i = 0; i < 4; ++i) glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, channels[i], &bits[i]);
    GLint frameAlphaBits = 0;
    glGetIntegerv(GL_ALPHA_BITS, &frameAlphaBits);
    const bool alphaKept = bits[3] == 8 || (bits[3] == 0 && frameAlphaBits == 0);
    return bits[0] == 8 && bits[1] == 8 && bits[2] == 8 && alphaKept;
}

// Binds the layer's texture with room for its band: false, with nothing
// drawn, when the context has no texture that large.
bool PrepareTexture(KeptLayer& layer) {
    const GLint* band = layer.key.band;
    if (kept.refused || band[2] <= 0 || band[3] <= 0) return false;
    GLint maxSide = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSide);
    const GLint width = PowerOfTwoAtLeast(band[2]), height = PowerOfTwoAtLeast(band[3]);
    if (width > maxSide || height > maxSide) return false;
    if (!layer.texture) glGenTextures(1, &layer.texture);
    if (!layer.texture) return false;
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    GLint heldWidth, heldHeight;
    BoundLevelSize(&heldWidth, &heldHeight);
    if (heldWidth != width || heldHeight != height) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // Sized: an unsized GL_RGBA lets the driver choose fewer bits.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        BoundLevelSize(&heldWidth, &heldHeight);
        if (heldWidth != width || heldHeight != height) return false;  // refused storage
    }
    if (!BoundLevelHoldsBytes()) return false;
    layer.textureWidth = width;
    layer.textureHeight = height;
    return true;
}

enum MakeResult { kLayerMade, kNoTexture, kNothingCopied };

// The routines' passes onto black, copied into the texture; the band is
// then cleared back to the clear colour.
MakeResult MakeLayer(KeptLayer& layer, const StillRoutines& still) {
    if (!PrepareTexture(layer)) return kNoTexture;
    // Black with alpha 0, so that where no pass draws the layer adds
    // nothing, alpha included; where one does, alpha saturates as it would.
    GLfloat clearColour[4];
    glGetFloatv(GL_COLOR_CLEAR_VALUE, clearColour);
    glClearColor(0.0f, 0.0f, 0.0f, 0.0f);
    glClear(GL_COLOR_BUFFER_BIT);
    for (int i = 0; i < still.count; ++i) still.routines[i]();
    const GLint* band = layer.key.band;
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, band[0], band[1], band[2], band[3]);
    glClearColor(clearColour[0], clearColour[1], clearColour[2], clearColour[3]);
    glClear(GL_COLOR_BUFFER_BIT);
    // The routines leave their own translation; what is drawn next in the
    // frame may rely on the identity (the sprite field does).
    glLoadIdentity();
    // A backend that had nothing to copy (the web page draws no frame that
    // nobody sees) leaves the texture without an image.
    GLint width, height;
    BoundLevelSize(&width, &height);
    return width == layer.textureWidth && height == layer.textureHeight ? kLayerMade : kNothingCopied;
}

}  // namespace

void MakeKeptLayerIfStale(const StillRoutines& still) {
    if (kept.held) return;
    KeptLayer& layer = kept.layers[still.layer];
    LayerKey key;
    CurrentKey(&key);
    if (layer.made && std::memcmp(&key, &layer.key, sizeof key) == 0) return;
    layer.key = key;
    // A frame that makes a layer takes longer than the show's usual frame.
    NoteUnusualFrame();
    const MakeResult result = MakeLayer(layer, still);
    layer.usable = result == kLayerMade;
    // Without a texture the passes are drawn until the band changes; a
    // copy that found nothing drawn is tried again at the next frame.
    layer.made = result != kNothingCopied;
}

void PrepareKeptLayer(const StillRoutines& still, bool copyOnePixel) {
    if (kept.held) return;
    KeptLayer& layer = kept.layers[still.layer];
    LayerKey key;
    CurrentKey(&key);
    if (layer.made && std::memcmp(&key, &layer.key, sizeof key) == 0) return;
    NoteUnusualFrame();
    // A layer not made is never added, so its key may change freely.
    layer.made = false;
    layer.key = key;
    if (!PrepareTexture(layer) || !copyOnePixel) return;
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, key.band[0], key.band[1], 1, 1);
}

void AddStillLight(const StillRoutines& still) {
    const KeptLayer& layer = kept.layers[still.layer];
    kept.lastAdded = !kept.held && layer.made && layer.usable;
    if (!kept.lastAdded) {
        for (int i = 0; i < still.count; ++i) still.routines[i]();
        return;
    }
    // One quad over the band in normalised device coordinates, each pixel
    // centre on its own texel's centre: nearest sampling then reads back
    // exactly the bytes that were copied.
    const GLint* view = layer.key.viewport;
    const GLint* band = layer.key.band;
    const float left = 2.0f * float(band[0] - view[0]) / float(view[2]) - 1.0f;
    const float right = 2.0f * float(band[0] + band[2] - view[0]) / float(view[2]) - 1.0f;
    const float bottom = 2.0f * float(band[1] - view[1]) / float(view[3]) - 1.0f;
    const float top = 2.0f * float(band[1] + band[3] - view[1]) / float(view[3]) - 1.0f;
    const float s = float(band[2]) / float(layer.textureWidth);
    const float t = float(band[3]) / float(layer.textureHeight);

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The texel times white under GL_MODULATE is the texel; added as it is.
    glBlendFunc(GL_ONE, GL_ONE);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, layer.texture);
    glBegin(GL_QUADS);
    glTexCoord2f(0.0f, 0.0f);
    glVertex3f(left, bottom, 0.0f);
    glTexCoord2f(s, 0.0f);
    glVertex3f(right, bottom, 0.0f);
    glTexCoord2f(s, t);
    glVertex3f(right, top, 0.0f);
    glTexCoord2f(0.0f, t);
    glVertex3f(left, top, 0.0f);
    glEnd();
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
}

void ForgetKeptLayers() {
    for (KeptLayer& layer : kept.layers) layer = KeptLayer{};
    kept.lastAdded = false;
}

void ResetKeptLayers() { kept = KeptLayerState{}; }

void HoldKeptLayers(bool hold) { kept.held = hold; }

bool KeptLayerAdded() { return kept.lastAdded; }

void RefuseKeptLayers(bool refuse) {
    kept.refused = refuse;
    // Judged again at the next frame.
    for (KeptLayer& layer : kept.layers) layer.made = false;
}
