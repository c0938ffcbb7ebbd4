// The model-view and projection matrix stacks and the calls that change
// and read them, gluPerspective among them (and glGetFloatv, the clear
// colour's query with them).
#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <initializer_list>

#include "platform/web/gl_internal.h"

namespace {

// GL promises 32 model-view and 2 projection levels; both get 32 here.
constexpr int kStackDepth = 32;

struct MatrixStack {
    GlMatrix levels[kStackDepth];
    int top;
};

MatrixStack modelView, projection;
MatrixStack* current = &modelView;
GlMatrix product;
bool productStale = true;

GlMatrix& Top() { return current->levels[current->top]; }

}  // namespace

void ResetMatrixStacks() {
    for (MatrixStack* stack : {&modelView, &projection}) {
        stack->top = 0;
        LoadIdentityMatrix(&stack->levels[0]);
    }
    current = &modelView;
    productStale = true;
}

const GlMatrix& ModelViewProjection() {
    if (productStale) {
        product = projection.levels[projection.top];
        MultiplyMatrix(&product, modelView.levels[modelView.top]);
        productStale = false;
    }
    return product;
}

void glMatrixMode(GLenum mode) {
    if (mode == GL_MODELVIEW) current = &modelView;
    if (mode == GL_PROJECTION) current = &projection;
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
    if (current->top + 1 >= kStackDepth) return;
    current->levels[current->top + 1] = Top();
    ++current->top;
}

void glPopMatrix() {
    if (current->top == 0) return;
    --current->top;
    productStale = true;
}

void glGetFloatv(GLenum name, GLfloat* values) {
    if (name == GL_MODELVIEW_MATRIX) std::memcpy(values, modelView.levels[modelView.top].m, sizeof(GlMatrix));
    if (name == GL_PROJECTION_MATRIX) std::memcpy(values, projection.levels[projection.top].m, sizeof(GlMatrix));
    // The one query of another kind: it is a float too.
    if (name == GL_COLOR_CLEAR_VALUE) ReadClearColour(values);
}

// GLU's one matrix call lives with the stacks it changes.
void gluPerspective(GLdouble fovy, GLdouble aspect, GLdouble zNear, GLdouble zFar) {
    PerspectiveMatrix(&Top(), fovy, aspect, zNear, zFar);
    productStale = true;
}
