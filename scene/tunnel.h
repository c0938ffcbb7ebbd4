// The checkerboard tunnel around the camera and the black letterbox bars.
#pragma once

#include <GL/glu.h>

// The tunnel's quadrics (made by every start-up, owned here) and its angle
// (0 at program start, kept across a restart).
struct TunnelState {
    GLUquadric* quadricA = nullptr;  // grey layer
    GLUquadric* quadricB = nullptr;  // dark-red layer
    float angle = 0.0f;              // degrees, grows by 0.5 per drawn frame
};
extern TunnelState tunnelState;

// Makes both quadrics anew, deleting those of an earlier start-up.
void CreateTunnelQuadrics();
// Draws both layers with the current tunnelState.angle, then advances it.
void DrawTunnelBackdrop();
// Draws the top and the bottom bar; relies on what DrawTunnelBackdrop leaves.
void DrawLetterboxBars();

// Every frame's bars paint over the top and the bottom of the picture, so
// nothing drawn there shows. BeginVisibleBand limits drawing (clears too)
// to the rows between the bars, from the current viewport and projection,
// with a row of margin into each bar; EndVisibleBand lifts the limit. When
// the bars would not span the width, the band is the whole viewport.
void BeginVisibleBand();
void EndVisibleBand();

// Deletes the quadrics and puts the angle back to program start
// (ResetScene, scene_reset.h).
void ResetTunnel();
