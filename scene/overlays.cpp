// Draws a whole-screen picture (collage A, collage B or the title card) three times additively at half colour: 1.5 x the picture.
// Leaves: blending off, depth test on, texturing on, blend (GL_SRC_ALPHA, GL_ONE), colour (0.5, 0.5, 0.5, 1), its picture bound, model-view at its translation.
#include "scene/overlays.h"

#include <cmath>

#include <GL/gl.h>

#include "scene/textures.h"

OverlayState overlayState;

namespace {

// What tells the three overlays apart: the picture and where its quad sits
// (eye units, applied before the anchor's own position).
struct OverlayPicture {
    int slot;
    float x, y, z;
};
constexpr OverlayPicture kCollageA = {kSlotCollageA, 0.0f, -0.05f, -2.2f};
constexpr OverlayPicture kCollageB = {kSlotCollageB, 0.0f, -0.05f, -2.2f};
constexpr OverlayPicture kTitleCard = {kSlotTitleCard, 0.0f, 0.0f, -2.25f};

constexpr float kHalfSize = 0.4f;    // eye units; fills the view at 4:3
constexpr float kPassColour = 0.5f;  // per pass; three passes add 1.5 x the texel

// Quad corners: texture coordinate, then offset from the anchor. (0, 0) is
// the picture's bottom-left, so it shows upright and unmirrored.
struct OverlayCorner {
    float s, t;
    float dx, dy;
};
constexpr OverlayCorner kOverlayCorners[4] = {
    {0.0f, 0.0f, -kHalfSize, -kHalfSize},
    {0.0f, 1.0f, -kHalfSize, +kHalfSize},
    {1.0f, 1.0f, +kHalfSize, +kHalfSize},
    {1.0f, 0.0f, +kHalfSize, -kHalfSize},
};

// One pass per anchor; each pass sets all the state it draws with.
void DrawOverlayPasses(const OverlayPicture& picture) {
    for (const OverlayAnchor& anchor : overlayState.anchors) {
        glLoadIdentity();
        glTranslatef(picture.x, picture.y, picture.z);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(kPassColour, kPassColour, kPassColour, 1.0f);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, sceneTextures[picture.slot]);
        glBegin(GL_QUADS);
        for (const OverlayCorner& corner : kOverlayCorners) {
            glTexCoord2f(corner.s, corner.t);
            glVertex3f(anchor.x + corner.dx, anchor.y + corner.dy, anchor.z);
        }
        glEnd();
        glEnable(GL_DEPTH_TEST);
        glDisable(GL_BLEND);
    }
}

// Where the anchors stand on their circle: never moved, so every anchor is
// (0, 0, 1.5).
const double kAnchorPhaseRadians = 0.0;

}  // namespace

void PlaceOverlayAnchors() {
    const double sx = std::sin(kAnchorPhaseRadians);
    const double sz = 2.0 - 0.5 * std::cos(kAnchorPhaseRadians);
    for (OverlayAnchor& anchor : overlayState.anchors) {
        anchor.x = float(sx);
        anchor.y = 0.0f;
        anchor.z = float(sz);
    }
}

void DrawCollageOverlayA() { DrawOverlayPasses(kCollageA); }
void DrawCollageOverlayB() { DrawOverlayPasses(kCollageB); }
void DrawTitleOverlay() { DrawOverlayPasses(kTitleCard); }

void ResetOverlays() { overlayState = OverlayState{}; }
