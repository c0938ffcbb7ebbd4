// The tunnel backdrop and the letterbox bars.
#include "scene/tunnel.h"

GLUquadric* tunnelQuadricA = nullptr;
GLUquadric* tunnelQuadricB = nullptr;
float tunnelAngle = 0.0f;

void CreateTunnelQuadrics() {}
void DrawTunnelBackdrop() {}
void DrawLetterboxBars() {}
