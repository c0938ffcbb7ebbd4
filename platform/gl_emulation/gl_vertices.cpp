// Vertices: immediate mode with its current colour and texture coordinate,
// the vertex and texture-coordinate arrays, and the assembly of points,
// strips and quads into triangles in clip space for the batch.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/gl_internal.h"

namespace {

VertexState& vertices = currentGl.vertices;
float (&colour)[4] = vertices.colour;
float (&texCoord)[2] = vertices.texCoord;
BatchVertex (&held)[3] = vertices.held;
ClientArray &vertexArray = vertices.vertexArray, &texCoordArray = vertices.texCoordArray;

void EmitTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    BatchVertex* to = AddTriangle(vertices.primitiveState);
    to[0] = a;
    to[1] = b;
    to[2] = c;
}

bool StartPrimitive(GLenum mode) {
    switch (mode) {
        case GL_TRIANGLES:
        case GL_TRIANGLE_STRIP:
        case GL_TRIANGLE_FAN:
        case GL_QUADS:
        case GL_QUAD_STRIP:
        case GL_POLYGON: break;
        default: return false;  // points and lines: the show draws none
    }
    vertices.primitive = mode;
    vertices.vertexCount = 0;
    CurrentDrawState(&vertices.primitiveState);
    return true;
}

// One more vertex of the primitive: whatever triangles it completes go to
// the batch. Strips and fans keep the vertices they share.
void AddVertex(const BatchVertex& v) {
    const int n = vertices.vertexCount++;
    switch (vertices.primitive) {
        case GL_TRIANGLES:
            if (n % 3 == 2) EmitTriangle(held[0], held[1], v);
            else held[n % 3] = v;
            break;
        case GL_QUADS:
            // (0 1 2 3) as (0 1 2) and (0 2 3).
            if (n % 4 == 3) {
                EmitTriangle(held[0], held[1], held[2]);
                EmitTriangle(held[0], held[2], v);
            } else {
                held[n % 4] = v;
            }
            break;
        case GL_TRIANGLE_STRIP:
            if (n >= 2) {
                EmitTriangle(held[0], held[1], v);
                held[0] = held[1];
                held[1] = v;
            } else {
                held[n] = v;
            }
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            if (n >= 2) EmitTriangle(held[0], held[1], v);
            held[std::min(n, 1)] = v;
            break;
        case GL_QUAD_STRIP:
            // Pairs (a b), (c d) make the quad a b d c: (a b d) and (a d c).
            if (n >= 3 && n % 2 == 1) {
                EmitTriangle(held[0], held[1], v);
                EmitTriangle(held[0], v, held[2]);
            }
            if (n >= 2 && n % 2 == 1) {
                held[0] = held[2];
                held[1] = v;
            } else {
                held[std::min(n, 2)] = v;
            }
            break;
    }
}

void MakeVertex(float x, float y, float z, const float* st, BatchVertex* v) {
    float clip[4];
    TransformPoint(ModelViewProjection(), x, y, z, clip);
    v->x = clip[0];
    v->y = clip[1];
    v->z = clip[2];
    v->w = clip[3];
    v->r = colour[0];
    v->g = colour[1];
    v->b = colour[2];
    v->a = colour[3];
    v->s = st[0];
    v->t = st[1];
}

}  // namespace

void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    colour[0] = Clamp01(red);
    colour[1] = Clamp01(green);
    colour[2] = Clamp01(blue);
    colour[3] = Clamp01(alpha);
}

void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { glColor4f(red, green, blue, 1.0f); }

void glTexCoord2f(GLfloat s, GLfloat t) {
    texCoord[0] = s;
    texCoord[1] = t;
}

void glBegin(GLenum mode) {
    if (vertices.insideBegin) return;
    vertices.insideBegin = StartPrimitive(mode);
}

void glEnd() { vertices.insideBegin = false; }

void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!vertices.insideBegin || DrawingDiscarded()) return;
    BatchVertex v;
    MakeVertex(x, y, z, texCoord, &v);
    AddVertex(v);
}

void glEnableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) vertexArray.enabled = true;
    if (array == GL_TEXTURE_COORD_ARRAY) texCoordArray.enabled = true;
}

void glDisableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) vertexArray.enabled = false;
    if (array == GL_TEXTURE_COORD_ARRAY) texCoordArray.enabled = false;
}

namespace {

// Float arrays only: the show's arrays are floats.
void SetArray(ClientArray* array, GLint size, GLenum type, GLsizei stride, const void* pointer) {
    if (type != GL_FLOAT || size < 1 || size > 4 || stride < 0) return;
    array->size = size;
    array->stride = stride ? stride : size * int(sizeof(float));
    array->pointer = static_cast<const unsigned char*>(pointer);
}

}  // namespace

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetArray(&vertexArray, size, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetArray(&texCoordArray, size, type, stride, pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    if (vertices.insideBegin || first < 0 || count <= 0 || !vertexArray.enabled || !vertexArray.pointer) return;
    if (DrawingDiscarded() || !StartPrimitive(mode)) return;
    for (GLsizei i = first; i < first + count; ++i) {
        const float* position =
            reinterpret_cast<const float*>(vertexArray.pointer + size_t(i) * vertexArray.stride);
        float xyz[3] = {position[0], vertexArray.size > 1 ? position[1] : 0.0f,
                        vertexArray.size > 2 ? position[2] : 0.0f};
        // Without a texture-coordinate array every vertex takes the current one.
        float st[2] = {texCoord[0], texCoord[1]};
        if (texCoordArray.enabled && texCoordArray.pointer) {
            const float* coord =
                reinterpret_cast<const float*>(texCoordArray.pointer + size_t(i) * texCoordArray.stride);
            st[0] = coord[0];
            st[1] = texCoordArray.size > 1 ? coord[1] : 0.0f;
        }
        BatchVertex v;
        MakeVertex(xyz[0], xyz[1], xyz[2], st, &v);
        AddVertex(v);
    }
}
