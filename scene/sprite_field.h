// The drifting field of 500 ring sprites.
#pragma once

struct SpriteParticle {
    float x, y, z;     // field units (eye units, offset by the field origin)
    float vx, vy, vz;  // 1 unit moves a sprite 1/160 field unit per second
};

constexpr int kSpriteCount = 500;

extern SpriteParticle spriteField[kSpriteCount];
extern float spriteSlowdown;  // divides every velocity; 16.0

// Places all sprites with six rand() draws each; no GL.
void SeedSpriteField();
// Draws every sprite, then moves it by frameSeconds. Expects the identity
// model-view matrix and leaves it translated to the field origin.
void DrawSpriteField();

// Puts the field back to program start (all zero) for tests.
void ResetSpriteField();
