// The texture table: eight texture names with fixed slot meanings, loaded
// from the bitmaps carried inside the executable for every new context.
#pragma once

#include <GL/gl.h>

enum SceneTextureSlot {
    kSlotCollageA = 0,
    kSlotRingSprite = 1,
    kSlotCollageB = 2,
    kSlotCheckerboard = 3,
    kSlotPlaceholder4 = 4,
    kSlotPlaceholder5 = 5,
    kSlotPlaceholder6 = 6,
    kSlotTitleCard = 7,
    kSceneTextureCount = 8,
};

extern GLuint sceneTextures[kSceneTextureCount];

// Fills all eight slots with fresh names of the current context and builds
// a mipmapped texture in every slot whose bitmap is found and well formed.
void LoadSceneTextures();

// Puts the table back to program start: all names zero (for tests).
void ResetSceneTextures();
