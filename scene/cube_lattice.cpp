// Draws a block of 5 x 25 x 25 cubes, the ring sprite on every face, additively without depth test, spinning and turning with frameSeconds.
// Leaves: blending on, depth test off, blend (GL_SRC_ALPHA, GL_ONE), colour white, ring sprite bound, model-view at the block's base.
#include "scene/cube_lattice.h"

#include <GL/gl.h>

#include "scene/director.h"
#include "scene/textures.h"

float latticeSpinA = 0.0f;
float latticeSpinB = 0.0f;
float latticeYaw = 0.0f;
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
    {0, 0, -2, -2, 2},  {1, 0, 2, -2, 2},   {1, 1, 2, 2, 2},    {0, 1, -2, 2, 2},     // front
    {1, 0, -2, -2, -2}, {1, 1, -2, 2, -2},  {0, 1, 2, 2, -2},   {0, 0, 2, -2, -2},    // back
    {0, 1, -2, 2, -2},  {0, 0, -2, 2, 2},   {1, 0, 2, 2, 2},    {1, 1, 2, 2, -2},     // top
    {1, 1, -2, -2, -2}, {0, 1, 2, -2, -2},  {0, 0, 2, -2, 2},   {1, 0, -2, -2, 2},    // bottom
    {1, 0, 2, -2, -2},  {1, 1, 2, 2, -2},   {0, 1, 2, 2, 2},    {0, 0, 2, -2, 2},     // right
    {0, 0, -2, -2, -2}, {1, 0, -2, -2, 2},  {1, 1, -2, 2, 2},   {0, 1, -2, 2, -2},    // left
};

// Block layout: layers along x, rows along y, columns along z.
constexpr int kLayers = 5;
constexpr int kRows = 25;
constexpr int kColumns = 25;
constexpr float kSpacing = 5.0f;  // eye units between neighbouring cube centres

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
    glRotatef(latticeYaw, 0.0f, 1.0f, 0.0f);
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

    for (int i = 0; i < kLayers; ++i) {
        for (int j = 0; j < kRows; ++j) {
            for (int k = 0; k < kColumns; ++k) {
                glPushMatrix();
                glTranslatef(kSpacing * i, kSpacing * j, kSpacing * k);
                glRotatef(latticeSpinA, 1.0f, 1.0f, 1.0f);
                glRotatef(latticeSpinB, 1.0f, 1.0f, 1.0f);
                glDrawArrays(GL_QUADS, 0, kRingCubeVertexCount);
                glPopMatrix();
            }
        }
        // Per layer, not per frame: each layer is drawn a step further on.
        latticeSpinA += latticeSpinStep * frameSeconds;
        latticeSpinB += latticeSpinStep * frameSeconds;
        latticeYaw += latticeYawStep * frameSeconds;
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

void ResetCubeLattice() {
    latticeSpinA = 0.0f;
    latticeSpinB = 0.0f;
    latticeYaw = 0.0f;
}
