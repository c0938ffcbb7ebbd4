// Draws the checkerboard tunnel (two additive ellipsoids around the camera, grey and dark red) and the two black letterbox bars.
// Leaves: blending off, depth test on, checkerboard bound, colour black, model-view at the bottom bar's translation.
#include "scene/tunnel.h"

#include <GL/gl.h>

#include "scene/textures.h"

GLUquadric* tunnelQuadricA = nullptr;
GLUquadric* tunnelQuadricB = nullptr;
float tunnelAngle = 0.0f;

namespace {

constexpr float kTunnelAngleStep = 0.5f;  // degrees per drawn frame, not per second

// One layer of the tunnel. The rotation acts on the unit sphere before the
// scale, so both layers keep the same shape (semi-axes 5, 5, 90 eye units,
// centred 5 in front of the eye) and only their checks turn.
struct TunnelLayer {
    GLUquadric** quadric;
    float red, green, blue;
    float x, y, z;                  // translation, eye units
    float scaleX, scaleY, scaleZ;
    float angleSign;                // times tunnelAngle, degrees
    float axisX, axisY, axisZ;
    int slices, stacks;
};
const TunnelLayer kTunnelLayers[2] = {
    // grey: its checks spin about the line of sight
    {&tunnelQuadricA, 0.5f, 0.5f, 0.5f, 0.0f, 0.0f, -5.0f, 5.0f, 5.0f, 90.0f,
     +1.0f, 0.0f, 0.0f, 1.0f, 30, 32},
    // dark red: its checks turn the other way about a diagonal, sweeping along the tube
    {&tunnelQuadricB, 0.5f, 0.0f, 0.0f, 0.0f, 0.0f, -5.0f, 5.0f, 5.0f, 90.0f,
     -1.0f, 1.0f, 1.0f, 0.0f, 32, 32},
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
    {-1.0f, -1.0f, 1.0f}, {1.0f, -1.0f, 1.0f}, {1.0f, 1.0f, 1.0f}, {-1.0f, 1.0f, 1.0f},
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
    if (tunnelQuadricA) gluDeleteQuadric(tunnelQuadricA);
    if (tunnelQuadricB) gluDeleteQuadric(tunnelQuadricB);
    tunnelQuadricA = nullptr;
    tunnelQuadricB = nullptr;
}

}  // namespace

void CreateTunnelQuadrics() {
    // Quadrics hold no GL objects, so those of an earlier start-up can go
    // whichever context made them.
    DeleteTunnelQuadrics();
    tunnelQuadricA = NewTunnelQuadric();
    tunnelQuadricB = NewTunnelQuadric();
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
        glRotatef(layer.angleSign * tunnelAngle, layer.axisX, layer.axisY, layer.axisZ);
        // A layer whose quadric could not be made is left out; its state
        // calls still run, since the bars rely on what they leave.
        if (*layer.quadric) gluSphere(*layer.quadric, kSphereRadius, layer.slices, layer.stacks);
        glDisable(GL_BLEND);
        glEnable(GL_DEPTH_TEST);
    }
    tunnelAngle += kTunnelAngleStep;
}

void DrawLetterboxBars() {
    // Drawn with the depth test on over a depth buffer that nothing else
    // wrote, so they always cover; black under GL_MODULATE whatever the texel.
    for (float offsetY : kBarOffsetY) {
        glLoadIdentity();
        glTranslatef(0.0f, offsetY, kBarZ);
        glBegin(GL_QUADS);
        glColor3f(0.0f, 0.0f, 0.0f);
        for (const BarCorner& corner : kBarCorners) glVertex3f(corner.x, corner.y, corner.z);
        glEnd();
    }
}

void ResetTunnel() {
    DeleteTunnelQuadrics();
    tunnelAngle = 0.0f;
}
