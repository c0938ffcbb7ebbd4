// gluSphere's geometry (see gl_sphere.h). The arithmetic is in float, as
// GLU's is, so the points come out as GLU's do to the last bit or so.
#include "platform/gl_emulation/gl_sphere.h"

#include <GL/gl.h>

#include <cmath>

namespace {

constexpr float kPi = 3.14159265358979323846f;

}  // namespace

void DrawQuadricSphere(double radius, int slices, int stacks, bool textured) {
    if (slices < 2 || stacks < 1 || radius < 0.0) return;
    const float r = float(radius);
    const float stepTheta = 2.0f * kPi / float(slices);
    const float stepRho = kPi / float(stacks);
    const float stepS = 1.0f / float(slices);
    const float stepT = 1.0f / float(stacks);
    for (int stack = 0; stack < stacks; ++stack) {
        // The strip runs between ring stack (nearer +z) and ring stack + 1,
        // the farther ring's point first in every column.
        const float rhoNear = float(stack) * stepRho, rhoFar = float(stack + 1) * stepRho;
        const float tNear = 1.0f - float(stack) * stepT, tFar = 1.0f - float(stack + 1) * stepT;
        glBegin(GL_QUAD_STRIP);
        for (int column = 0; column <= slices; ++column) {
            const float theta = column == slices ? 0.0f : float(column) * stepTheta;
            const float s = 1.0f - float(column) * stepS;
            const float sinTheta = std::sin(theta), cosTheta = std::cos(theta);
            if (textured) glTexCoord2f(s, tFar);
            glVertex3f(sinTheta * std::sin(rhoFar) * r, cosTheta * std::sin(rhoFar) * r, std::cos(rhoFar) * r);
            if (textured) glTexCoord2f(s, tNear);
            glVertex3f(sinTheta * std::sin(rhoNear) * r, cosTheta * std::sin(rhoNear) * r, std::cos(rhoNear) * r);
        }
        glEnd();
    }
}
