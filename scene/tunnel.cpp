// Draws the checkerboard tunnel (two additive ellipsoids around the camera, grey and dark red) and the two black letterbox bars.
// Leaves: blending off, depth test on, checkerboard bound, colour black, model-view at the bottom bar's translation.
#include "scene/tunnel.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>

#include "scene/textures.h"

TunnelState tunnelState;

namespace {

constexpr float kTunnelAngleStep = 0.5f;  // degrees per drawn frame, not per second

// One layer of the tunnel. The rotation acts on the unit sphere before the
// scale, so both layers keep the same shape (semi-axes 5, 5, 90 eye units,
// centred 5 in front of the eye) and only their checks turn.
struct TunnelLayer {
    GLUquadric** quadric;
    float red, green, blue;
    float x, y, z;  // translation, eye units
    float scaleX, scaleY, scaleZ;
    float angleSign;  // times tunnelState.angle, degrees
    float axisX, axisY, axisZ;
    int slices, stacks;
};
const TunnelLayer kTunnelLayers[2] = {
    // grey: its checks spin about the line of sight
    {&tunnelState.quadricA, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, -5.0f, 5.0f, 5.0f, 90.0f, +1.0f, 0.0f, 0.0f, 1.0f, 30,
     32},
    // dark red: its checks turn the other way about a diagonal, sweeping along the tube
    {&tunnelState.quadricB, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -5.0f, 5.0f, 5.0f, 90.0f, -1.0f, 1.0f, 1.0f, 0.0f, 32,
     32},
};
constexpr double kSphereRadius = 1.0;

// The bars: quads at eye depth 1, heights 0.25 to 2.25 above and below the
// line of sight, which hides the outer 19.8 % of the picture at each edge.
constexpr float kBarOffsetY[2] = {1.25f, -1.25f};  // top, then bottom
constexpr float kBarZ = -2.0f;
struct BarCorner {
    float x, y, z;
};
constexpr BarCorner kBarCorners[4] = {
    {-1.0f, -1.0f, 1.0f},
    {1.0f, -1.0f, 1.0f},
    {1.0f, 1.0f, 1.0f},
    {-1.0f, 1.0f, 1.0f},
};

GLUquadric* NewTunnelQuadric() {
    GLUquadric* quadric = gluNewQuadric();
    if (quadric) {
        gluQuadricNormals(quadric, GLU_SMOOTH);
        gluQuadricTexture(quadric, GL_TRUE);
    }
    return quadric;
}

void DeleteTunnelQuadrics() {
    if (tunnelState.quadricA) gluDeleteQuadric(tunnelState.quadricA);
    if (tunnelState.quadricB) gluDeleteQuadric(tunnelState.quadricB);
    tunnelState.quadricA = nullptr;
    tunnelState.quadricB = nullptr;
}

}  // namespace

void CreateTunnelQuadrics() {
    // Quadrics hold no GL objects, so those of an earlier start-up can go
    // whichever context made them.
    DeleteTunnelQuadrics();
    tunnelState.quadricA = NewTunnelQuadric();
    tunnelState.quadricB = NewTunnelQuadric();
}

void DrawTunnelBackdrop() {
    for (const TunnelLayer& layer : kTunnelLayers) {
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        glColor4f(layer.red, layer.green, layer.blue, 1.0f);
        glBindTexture(GL_TEXTURE_2D, sceneTextures[kSlotCheckerboard]);
        glEnable(GL_BLEND);
        glDisable(GL_DEPTH_TEST);
        glLoadIdentity();
        glTranslatef(layer.x, layer.y, layer.z);
        glScalef(layer.scaleX, layer.scaleY, layer.scaleZ);
        glRotatef(layer.angleSign * tunnelState.angle, layer.axisX, layer.axisY, layer.axisZ);
        // A layer whose quadric could not be made is left out; its state
        // calls still run, since the bars rely on what they leave.
        if (*layer.quadric) gluSphere(*layer.quadric, kSphereRadius, layer.slices, layer.stacks);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    tunnelState.angle += kTunnelAngleStep;
}

void DrawLetterboxBars() {
    // Drawn with the depth test on over a depth buffer that nothing else
    // wrote, so they always cover. Textured, a bar would be black too: black
    // times any texel under GL_MODULATE, alpha 1 times the texel's alpha 1
    // (every picture is RGB). So texturing is left out while they are drawn,
    // which spares a texture look-up for two fifths of the frame's pixels,
    // and is back on when they return.
    glDisable(GL_TEXTURE_2D);
    for (float offsetY : kBarOffsetY) {
        glLoadIdentity();
        glTranslatef(0.0f, offsetY, kBarZ);
        glBegin(GL_QUADS);
        glColor3f(0.0f, 0.0f, 0.0f);
        for (const BarCorner& corner : kBarCorners) glVertex3f(corner.x, corner.y, corner.z);
        glEnd();
    }
    glEnable(GL_TEXTURE_2D);
}

void BeginVisibleBand() {
    GLint viewport[4];
    GLfloat projection[16];  // column-major
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);

    // Window row of a bar's inner edge (eye height edgeY at the bars' depth)
    // and whether the bar reaches both sides of the view there.
    const float eyeZ = kBarZ + kBarCorners[0].z;
    const float innerY = kBarOffsetY[0] + kBarCorners[0].y;  // 0.25 above the line of sight
    bool barsSpanWidth = true;
    auto windowRow = [&](float edgeY) {
        const float clipY = projection[5] * edgeY + projection[9] * eyeZ + projection[13];
        const float clipW = projection[7] * edgeY + projection[11] * eyeZ + projection[15];
        const float clipX = projection[0] * kBarCorners[1].x + projection[8] * eyeZ + projection[12];
        if (clipW <= 0.0f || clipX / clipW < 1.0f) barsSpanWidth = false;
        return viewport[1] + (clipY / clipW + 1.0f) * 0.5f * viewport[3];
    };
    const float topEdge = windowRow(innerY);
    const float bottomEdge = windowRow(-innerY);

    int bottom = viewport[1];
    int top = viewport[1] + viewport[3];
    if (barsSpanWidth && bottomEdge < topEdge) {
        // One row of margin each way: rows the bars cover may be drawn, rows
        // they leave open never clipped.
        bottom = std::max(bottom, int(std::floor(bottomEdge)) - 1);
        top = std::min(top, int(std::ceil(topEdge)) + 1);
    }
    glScissor(viewport[0], bottom, viewport[2], top - bottom);
    glEnable(GL_SCISSOR_TEST);
}

void EndVisibleBand() { glDisable(GL_SCISSOR_TEST); }

void ResetTunnel() {
    DeleteTunnelQuadrics();
    tunnelState = TunnelState{};
}
