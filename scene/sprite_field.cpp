// Draws 500 ring sprites as additive, screen-parallel unit quads drifting through a box in front of the camera.
// Leaves: blending off, depth test on, blend (GL_SRC_ALPHA, GL_ONE), ring sprite bound, colour white, model-view moved to the field origin.
#include "scene/sprite_field.h"

#include <cstdlib>

#include <GL/gl.h>

#include "scene/frame_clock.h"
#include "scene/textures.h"

SpriteFieldState spriteState;

namespace {

// Field origin in eye units: the seeded box then fills x -7.5..7.5,
// y -3..4 and z -30..1 in front of (and just behind) the camera.
constexpr float kFieldOriginX = -7.5f;
constexpr float kFieldOriginY = -3.0f;
constexpr float kFieldOriginZ = -30.0f;

constexpr float kHalfSize = 0.5f;  // field units: every sprite is a 1 x 1 quad

// Corners of one sprite's strip: texture coordinate, then offset from the
// sprite's position. Top row first so the strip shows the picture upright.
struct SpriteCorner {
    float s, t;
    float dx, dy;
};
constexpr SpriteCorner kSpriteCorners[4] = {
    {1.0f, 1.0f, +kHalfSize, +kHalfSize},
    {0.0f, 1.0f, -kHalfSize, +kHalfSize},
    {1.0f, 0.0f, +kHalfSize, -kHalfSize},
    {0.0f, 0.0f, -kHalfSize, -kHalfSize},
};

// Velocities are drawn as 50 whole values from -26 to 23 (mean -1.5, so the
// field creeps left, down and away); the generator's results are never negative.
float RandomVelocity() { return float(std::rand() % 50 - 26); }

}  // namespace

void SeedSpriteField() {
    // Six draws per sprite, in field order: the first start-up's field comes
    // from the unseeded generator and so is the same on every run.
    for (SpriteParticle& sprite : spriteState.particles) {
        sprite.x = float(std::rand() % 16);
        sprite.y = float(std::rand() % 8);
        sprite.z = float(std::rand() % 32);
        sprite.vx = RandomVelocity();
        sprite.vy = RandomVelocity();
        sprite.vz = RandomVelocity();
    }
}

void DrawSpriteField() {
    // Relies on the identity on entry and does not undo its translation.
    glTranslatef(kFieldOriginX, kFieldOriginY, kFieldOriginZ);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glBindTexture(GL_TEXTURE_2D, sceneTextures[kSlotRingSprite]);
    glDisable(GL_DEPTH_TEST);

    // Field units per velocity unit per millisecond of frame time:
    // 1 / 160000 with the slowdown at 16, that is 1 / 160 per second.
    const float unitsPerVelocityMs = 1.0f / (spriteState.slowdown * 10000.0f);
    for (SpriteParticle& sprite : spriteState.particles) {
        // Drawn before it moves: a frame shows where the previous one left it.
        glBegin(GL_TRIANGLE_STRIP);
        glColor4f(1.0f, 1.0f, 1.0f, 1.0f);
        for (const SpriteCorner& corner : kSpriteCorners) {
            glTexCoord2f(corner.s, corner.t);
            glVertex3f(sprite.x + corner.dx, sprite.y + corner.dy, sprite.z);
        }
        glEnd();

        sprite.x += unitsPerVelocityMs * sprite.vx * frameSeconds * 1000.0f;
        sprite.y += unitsPerVelocityMs * sprite.vy * frameSeconds * 1000.0f;
        sprite.z += unitsPerVelocityMs * sprite.vz * frameSeconds * 1000.0f;
    }

    glEnable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
}

void ResetSpriteField() { spriteState = SpriteFieldState{}; }
