// The model-view and projection matrix stacks and the calls that change
// and read them, gluPerspective among them (and glGetFloatv, the clear
// colour's query with them).
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/gl_internal.h"

namespace {

MatrixState& matrices = currentGl.matrices;
bool& productStale = matrices.productStale;

MatrixStack& Current() { return matrices.projectionMode ? matrices.projection : matrices.modelView; }

GlMatrix& Top() { return Current().levels[Current().top]; }

const GlMatrix& TopOf(const MatrixStack& stack) { return stack.levels[stack.top]; }

}  // namespace

const GlMatrix& ModelViewProjection() {
    if (productStale) {
        matrices.product = TopOf(matrices.projection);
        MultiplyMatrix(&matrices.product, TopOf(matrices.modelView));
        productStale = false;
    }
    return matrices.product;
}

void glMatrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW) matrices.projectionMode = false;
    if (mode == GL_PROJECTION) matrices.projectionMode = true;
}

void glLoadIdentity() {
    LoadIdentityMatrix(&Top());
    productStale = true;
}

void glTranslatef(GLfloat x, GLfloat y, GLfloat z) {
    TranslateMatrix(&Top(), x, y, z);
    productStale = true;
}

void glRotatef(GLfloat degrees, GLfloat x, GLfloat y, GLfloat z) {
    RotateMatrix(&Top(), degrees, x, y, z);
    productStale = true;
}

void glScalef(GLfloat x, GLfloat y, GLfloat z) {
    ScaleMatrix(&Top(), x, y, z);
    productStale = true;
}

void glPushMatrix() {
    // A full stack stays as it is (GL's stack overflow).
    MatrixStack& stack = Current();
    if (stack.top + 1 >= kMatrixStackDepth) return;
    stack.levels[stack.top + 1] = Top();
    ++stack.top;
}

void glPopMatrix() {
    MatrixStack& stack = Current();
    if (stack.top == 0) return;
    --stack.top;
    productStale = true;
}

void glGetFloatv(GLenum name, GLfloat* values) {
    if (name == GL_MODELVIEW_MATRIX) std::memcpy(values, TopOf(matrices.modelView).m, sizeof(GlMatrix));
    if (name == GL_PROJECTION_MATRIX) std::memcpy(values, TopOf(matrices.projection).m, sizeof(GlMatrix));
    // The one query of another kind: it is a float too.
    if (name == GL_COLOR_CLEAR_VALUE) {
        std::memcpy(values, currentGl.switches.clearColour, sizeof currentGl.switches.clearColour);
    }
}

// GLU's one matrix call lives with the stacks it changes.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    PerspectiveMatrix(&Top(), fovy, aspect, zNear, zFar);
    productStale = true;
}
