// The drifting field of 500 ring sprites.
#pragma once

struct SpriteParticle {
    float x, y, z;     // field units (eye units, offset by the field origin)
    float vx, vy, vz;  // 1 unit moves a sprite 1/160 field unit per second
};

constexpr int kSpriteCount = 500;

// The field: all zero at program start, placed by every start-up.
struct SpriteFieldState {
    SpriteParticle particles[kSpriteCount] = {};
    float slowdown = 16.0f;  // divides every velocity
};
extern SpriteFieldState spriteState;

// Places all sprites with six rand() draws each; no GL.
void SeedSpriteField();
// Draws every sprite, then moves it by frameSeconds. Expects the identity
// model-view matrix and leaves it translated to the field origin.
void DrawSpriteField();

// The field back to program start (ResetScene, scene_reset.h).
void ResetSpriteField();
