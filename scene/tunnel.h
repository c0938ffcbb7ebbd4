// The checkerboard tunnel around the camera and the black letterbox bars.
#pragma once

#include <GL/glu.h>

extern GLUquadric* tunnelQuadricA;  // grey layer
extern GLUquadric* tunnelQuadricB;  // dark-red layer
extern float tunnelAngle;  // degrees, grows by 0.5 per drawn frame

// Makes both quadrics anew, deleting those of an earlier start-up.
void CreateTunnelQuadrics();
// Draws both layers with the current tunnelAngle, then advances it.
void DrawTunnelBackdrop();
// Draws the top and the bottom bar; relies on what DrawTunnelBackdrop leaves.
void DrawLetterboxBars();

// Deletes the quadrics and puts the angle back to program start, for tests.
void ResetTunnel();
