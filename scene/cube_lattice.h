// The turning lattice of 5 x 25 x 25 ring-textured cubes.
#pragma once

extern float latticeSpinA;           // degrees, about each cube's (1, 1, 1) diagonal
extern float latticeSpinB;           // degrees, same axis
extern float latticeYaw;             // degrees, the whole block about the vertical
extern const float latticeSpinStep;  // degrees per second, per layer
extern const float latticeYawStep;   // degrees per second, per layer

// One cube of half-size 2 about the current origin, with the current
// texture and colour; blends without depth test, then leaves blending off
// and the depth test on.
void DrawRingCube();
// Places, draws and turns the whole block; reads frameSeconds.
void DrawCubeLattice();

// Puts the three angles back to program start (0) for tests.
void ResetCubeLattice();
