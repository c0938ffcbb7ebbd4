// The ring-cube lattice.
#include "scene/cube_lattice.h"

float latticeSpinA = 0.0f;
float latticeSpinB = 0.0f;
float latticeYaw = 0.0f;
const float latticeSpinStep = 2.0f;
const float latticeYawStep = 1.0f;

void DrawRingCube() {}
void DrawCubeLattice() {}
