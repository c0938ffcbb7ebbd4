// Draws a block of 5 x 25 x 25 cubes, the ring sprite on every face, additively without depth test, spinning and turning with frameSeconds.
// Leaves: blending on, depth test off, blend (GL_SRC_ALPHA, GL_ONE), colour white, ring sprite bound, model-view at the block's base.
#include "scene/cube_lattice.h"

#include <GL/gl.h>

#include <cmath>

#include "scene/frame_clock.h"
#include "scene/textures.h"

CubeLatticeState latticeState;
const float latticeSpinStep = 2.0f;  // degrees per second, added once per layer
const float latticeYawStep = 1.0f;   // degrees per second, added once per layer

namespace {

// One vertex of the cube: texture coordinate, then position (eye units,
// half-size 2). Faces front, back, top, bottom, right, left; each face maps
// the whole picture once.
struct CubeVertex {
    float s, t;
    float x, y, z;
};
constexpr CubeVertex kRingCube[24] = {
    {0, 0, -2, -2, 2},  {1, 0, 2, -2, 2},  {1, 1, 2, 2, 2},  {0, 1, -2, 2, 2},   // front
    {1, 0, -2, -2, -2}, {1, 1, -2, 2, -2}, {0, 1, 2, 2, -2}, {0, 0, 2, -2, -2},  // back
    {0, 1, -2, 2, -2},  {0, 0, -2, 2, 2},  {1, 0, 2, 2, 2},  {1, 1, 2, 2, -2},   // top
    {1, 1, -2, -2, -2}, {0, 1, 2, -2, -2}, {0, 0, 2, -2, 2}, {1, 0, -2, -2, 2},  // bottom
    {1, 0, 2, -2, -2},  {1, 1, 2, 2, -2},  {0, 1, 2, 2, 2},  {0, 0, 2, -2, 2},   // right
    {0, 0, -2, -2, -2}, {1, 0, -2, -2, 2}, {1, 1, -2, 2, 2}, {0, 1, -2, 2, -2},  // left
};

// Block layout: layers along x, rows along y, columns along z.
constexpr int kLayers = 5;
constexpr int kRows = 25;
constexpr int kColumns = 25;
constexpr double kPi = 3.14159265358979323846;  // M_PI is POSIX, not standard C++
constexpr float kSpacing = 5.0f;                // eye units between neighbouring cube centres

// Eye units: at yaw 0 the block runs from 40 in front of the viewer to 80
// behind, rising from 10 below eye level; it turns about (10, 10, 10) of
// its own coordinates, 10 to the right of the viewer and 30 ahead.
constexpr float kBaseX = 0.0f, kBaseY = -10.0f, kBaseZ = -40.0f;
constexpr float kPivot = 10.0f;
constexpr int kRingCubeVertexCount = sizeof kRingCube / sizeof kRingCube[0];

}  // namespace

void DrawRingCube() {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBegin(GL_QUADS);
    for (const CubeVertex& v : kRingCube) {
        glTexCoord2f(v.s, v.t);
        glVertex3f(v.x, v.y, v.z);
    }
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
}

namespace {

// A plane in eye space: points with a x + b y + c z + d >= 0 lie inside.
struct EyePlane {
    double a, b, c, d;
};
constexpr int kVolumePlanes = 6;

// The part of the view volume whose fragments can land in the viewport (and
// in the scissor box, when scissoring is on): left, right, bottom, top,
// near, far, from the projection, with normals of unit length.
void FindVisibleVolume(EyePlane (&planes)[kVolumePlanes]) {
    GLfloat m[16];  // projection, column-major
    GLint viewport[4], box[4];
    glGetFloatv(GL_PROJECTION_MATRIX, m);
    glGetIntegerv(GL_VIEWPORT, viewport);
    GLint* area = viewport;
    if (glIsEnabled(GL_SCISSOR_TEST)) {
        glGetIntegerv(GL_SCISSOR_BOX, box);
        area = box;
    }
    // The area's edges in normalised device coordinates.
    const double left = 2.0 * (area[0] - viewport[0]) / viewport[2] - 1.0;
    const double right = 2.0 * (area[0] + area[2] - viewport[0]) / viewport[2] - 1.0;
    const double bottom = 2.0 * (area[1] - viewport[1]) / viewport[3] - 1.0;
    const double top = 2.0 * (area[1] + area[3] - viewport[1]) / viewport[3] - 1.0;
    auto row = [&m](int r, double scale) {
        return EyePlane{scale * m[r], scale * m[4 + r], scale * m[8 + r], scale * m[12 + r]};
    };
    auto combine = [](EyePlane p, EyePlane q) { return EyePlane{p.a + q.a, p.b + q.b, p.c + q.c, p.d + q.d}; };
    // x_ndc >= left  <=>  x_clip - left w_clip >= 0, and so on.
    planes[0] = combine(row(0, 1.0), row(3, -left));
    planes[1] = combine(row(0, -1.0), row(3, right));
    planes[2] = combine(row(1, 1.0), row(3, -bottom));
    planes[3] = combine(row(1, -1.0), row(3, top));
    planes[4] = combine(row(2, 1.0), row(3, 1.0));
    planes[5] = combine(row(2, -1.0), row(3, 1.0));
    for (EyePlane& p : planes) {
        const double length = std::sqrt(p.a * p.a + p.b * p.b + p.c * p.c);
        if (length > 0.0) p = EyePlane{p.a / length, p.b / length, p.c / length, p.d / length};
    }
}

// True when a ball lies wholly outside one of the planes: nothing in it can
// reach a pixel.
bool BallOutside(const EyePlane (&planes)[kVolumePlanes], double x, double y, double z, double radius) {
    for (const EyePlane& p : planes) {
        if (p.a * x + p.b * y + p.c * z + p.d < -radius) return true;
    }
    return false;
}

// A cube of half-size 2 turned any way fits in a ball of radius 2 sqrt 3
// (3.46) about its centre; the rest is margin for rounding.
constexpr double kCubeBallRadius = 3.6;

// The cube's 24 vertices as client arrays, for the lattice's one draw call
// per cube (the same quads, corners and order as DrawRingCube sends).
void SetRingCubeArrays() {
    glTexCoordPointer(2, GL_FLOAT, sizeof(CubeVertex), &kRingCube[0].s);
    glVertexPointer(3, GL_FLOAT, sizeof(CubeVertex), &kRingCube[0].x);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glEnableClientState(GL_VERTEX_ARRAY);
}

void ClearRingCubeArrays() {
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
}

}  // namespace

void DrawCubeLattice() {
    glLoadIdentity();
    glTranslatef(kBaseX, kBaseY, kBaseZ);
    glPushMatrix();
    // The yaw is applied once, with its value on entry; what the layers add
    // shows from the next frame on.
    glTranslatef(kPivot, kPivot, kPivot);
    glRotatef(latticeState.yaw, 0.0f, 1.0f, 0.0f);
    glTranslatef(-kPivot, -kPivot, -kPivot);

    // Every cube draws with the same state: set once here rather than
    // toggled around each of the 3 125 cubes, which made the renderer check
    // its state before every cube. Only the matrix changes from cube to cube.
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
    glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, sceneTextures[kSlotRingSprite]);
    SetRingCubeArrays();

    // Cubes that lie wholly outside the visible volume are left out: most of
    // the block is behind the viewer, above the view or under the bars.
    // A cube's centre in eye space: the base, the pivot, and the cube's
    // offset from the pivot turned by the yaw about the vertical.
    EyePlane planes[kVolumePlanes];
    FindVisibleVolume(planes);
    const double yawRadians = double(latticeState.yaw) * kPi / 180.0;
    const double cosYaw = std::cos(yawRadians), sinYaw = std::sin(yawRadians);

    for (int i = 0; i < kLayers; ++i) {
        for (int j = 0; j < kRows; ++j) {
            for (int k = 0; k < kColumns; ++k) {
                const double offsetX = kSpacing * i - kPivot, offsetZ = kSpacing * k - kPivot;
                const double eyeX = kBaseX + kPivot + cosYaw * offsetX + sinYaw * offsetZ;
                const double eyeY = kBaseY + kSpacing * j;
                const double eyeZ = kBaseZ + kPivot - sinYaw * offsetX + cosYaw * offsetZ;
                if (BallOutside(planes, eyeX, eyeY, eyeZ, kCubeBallRadius)) continue;
                glPushMatrix();
                glTranslatef(kSpacing * i, kSpacing * j, kSpacing * k);
                glRotatef(latticeState.spinA, 1.0f, 1.0f, 1.0f);
                glRotatef(latticeState.spinB, 1.0f, 1.0f, 1.0f);
                glDrawArrays(GL_QUADS, 0, kRingCubeVertexCount);
                glPopMatrix();
            }
        }
        // Per layer, not per frame: each layer is drawn a step further on.
        latticeState.spinA += latticeSpinStep * frameSeconds;
        latticeState.spinB += latticeSpinStep * frameSeconds;
        latticeState.yaw += latticeYawStep * frameSeconds;
    }

    ClearRingCubeArrays();
    // Arrays leave the current texture coordinate alone; the immediate-mode
    // cube left its last corner's, which the bars of the frame may take on.
    const CubeVertex& last = kRingCube[kRingCubeVertexCount - 1];
    glTexCoord2f(last.s, last.t);
    glPopMatrix();
    glEnable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
}

void ResetCubeLattice() { latticeState = CubeLatticeState{}; }
