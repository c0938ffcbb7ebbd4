// The projection: a 45-degree vertical field of view from 0.1 to 100 eye
// units, for whatever surface the show draws into (a window, or the
// capture's offscreen context).
#include "scene/projection.h"

#include <GL/gl.h>
#include <GL/glu.h>

void ResizeScene(int width, int height) {
    if (height == 0) height = 1;
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The near plane is the single-precision 0.1 widened to double.
    gluPerspective(45.0, (double)width / (double)height, (double)0.1f, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}
