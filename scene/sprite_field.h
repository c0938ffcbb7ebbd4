// The drifting field of 500 ring sprites.
#pragma once

struct SpriteParticle {
    float x, y, z;     // field units
    float vx, vy, vz;  // 1 unit moves a sprite 1/160 field unit per second
};

constexpr int kSpriteCount = 500;

extern SpriteParticle spriteField[kSpriteCount];
extern float spriteSlowdown;

void SeedSpriteField();
void DrawSpriteField();
