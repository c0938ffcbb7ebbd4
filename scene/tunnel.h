// The checkerboard tunnel around the camera and the black letterbox bars.
#pragma once

#include <GL/glu.h>

extern GLUquadric* tunnelQuadricA;
extern GLUquadric* tunnelQuadricB;
extern float tunnelAngle;  // degrees, grows by 0.5 per drawn frame

void CreateTunnelQuadrics();
void DrawTunnelBackdrop();
void DrawLetterboxBars();
