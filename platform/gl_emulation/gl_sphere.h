// The textured sphere of gluSphere, drawn through the immediate-mode calls
// of <GL/gl.h> with the vertices and texture coordinates GLU gives them:
// one quad strip per stack from the +z pole to the -z pole, each column
// from s = 1 down to 0, the seam's last column the same point as its first.
// Normals are left out (this GL has no lighting). On the web the calls
// reach our own GL; the native tests record them beside Mesa's GLU.
#pragma once

void DrawQuadricSphere(double radius, int slices, int stacks, bool textured);
