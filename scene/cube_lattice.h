// The turning lattice of 5 x 25 x 25 ring-textured cubes.
#pragma once

// The lattice's angles: 0 at program start, growing without wrapping, and
// kept across a restart.
struct CubeLatticeState {
    float spinA = 0.0f;  // degrees, about each cube's (1, 1, 1) diagonal
    float spinB = 0.0f;  // degrees, same axis
    float yaw = 0.0f;    // degrees, the whole block about the vertical
};
extern CubeLatticeState latticeState;
extern const float latticeSpinStep;  // degrees per second, per layer
extern const float latticeYawStep;   // degrees per second, per layer

// One cube of half-size 2 about the current origin, with the current
// texture and colour; blends without depth test, then leaves blending off
// and the depth test on.
void DrawRingCube();
// Places, draws and turns the whole block; reads frameSeconds.
void DrawCubeLattice();

// The angles back to program start (ResetScene, scene_reset.h).
void ResetCubeLattice();
