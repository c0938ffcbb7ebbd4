// The turning lattice of 5 x 25 x 25 ring-textured cubes.
#pragma once

extern float latticeSpinA;  // degrees, about each cube's (1, 1, 1) diagonal
extern float latticeSpinB;  // degrees, same axis
extern float latticeYaw;    // degrees, the whole block about the vertical
extern const float latticeSpinStep;  // degrees per second, per layer
extern const float latticeYawStep;   // degrees per second, per layer

void DrawRingCube();
void DrawCubeLattice();
