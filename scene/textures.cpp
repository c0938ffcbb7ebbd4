// The texture table.
#include "scene/textures.h"

GLuint sceneTextures[kSceneTextureCount];

void LoadSceneTextures() {}
