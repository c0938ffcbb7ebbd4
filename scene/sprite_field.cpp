// The drifting sprite field.
#include "scene/sprite_field.h"

SpriteParticle spriteField[kSpriteCount];
float spriteSlowdown = 16.0f;

void SeedSpriteField() {}
void DrawSpriteField() {}
