// Vertices: immediate mode with its current colour and texture coordinate,
// the vertex and texture-coordinate arrays, and the assembly of points,
// strips and quads into triangles in clip space for the batch.
#include <GL/gl.h>

#include <algorithm>
#include <cstring>

#include "platform/gl_emulation/gl_context.h"
#include "platform/gl_emulation/gl_internal.h"

namespace {

// The vertices' state of the one context.
VertexState& vertices = currentGl.vertices;

// The triangle goes under the draw state that StartPrimitive saved, and its corners keep the order
// given here.
void EmitTriangle(const BatchVertex& a, const BatchVertex& b, const BatchVertex& c) {
    BatchVertex* to = AddTriangle(vertices.primitiveState);
    to[0] = a;
    to[1] = b;
    to[2] = c;
}

// A refused mode returns before anything is stored, so the previous primitive's mode, count and
// state stay as they were.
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
    // Restarting the count also drops an unfinished primitive: its leftovers in held are
    // overwritten before they are read.
    vertices.vertexCount = 0;
    // Taken once for the whole primitive, so all its triangles share one state.
    CurrentDrawState(&vertices.primitiveState);
    return true;
}

// One more vertex of the primitive: whatever triangles it completes go to
// the batch. Strips and fans keep the vertices they share.
void AddVertex(const BatchVertex& v) {
    // n is the index of this vertex, from 0, so n % 3 == 2 means the third of a triangle.
    const int n = vertices.vertexCount++;
    switch (vertices.primitive) {
        case GL_TRIANGLES:
            // Vertices 0 and 1 wait in held and 2 completes the triangle; vertex 3 then starts the
            // next one in held[0].
            if (n % 3 == 2) EmitTriangle(vertices.held[0], vertices.held[1], v);
            else vertices.held[n % 3] = v;
            break;
        case GL_QUADS:
            // (0 1 2 3) as (0 1 2) and (0 2 3).
            if (n % 4 == 3) {
                // Both halves wait for the fourth vertex, so a quad cut short at three draws
                // nothing.
                EmitTriangle(vertices.held[0], vertices.held[1], vertices.held[2]);
                EmitTriangle(vertices.held[0], vertices.held[2], v);
            } else {
                vertices.held[n % 4] = v;
            }
            break;
        case GL_TRIANGLE_STRIP:
            if (n >= 2) {
                // Vertices 0 1 2 3 give (0 1 2) and, after the shift below, (1 2 3).
                EmitTriangle(vertices.held[0], vertices.held[1], v);
                vertices.held[0] = vertices.held[1];
                vertices.held[1] = v;
            } else {
                vertices.held[n] = v;
            }
            break;
        case GL_TRIANGLE_FAN:
        case GL_POLYGON:
            if (n >= 2) EmitTriangle(vertices.held[0], vertices.held[1], v);
            // Vertex 0 stays in held[0] as the hub; each later one replaces held[1]. Vertices 0 1
            // 2 3 thus give (0 1 2) and (0 2 3).
            vertices.held[std::min(n, 1)] = v;
            break;
        case GL_QUAD_STRIP:
            // Pairs (a b), (c d) make the quad a b d c: (a b d) and (a d c).
            if (n >= 3 && n % 2 == 1) {
                // Here held is a, b, c and v is d.
                EmitTriangle(vertices.held[0], vertices.held[1], v);
                EmitTriangle(vertices.held[0], v, vertices.held[2]);
            }
            // A finished pair becomes the first pair of the next quad. An even vertex from 2 on
            // waits in held[2] for its partner: after 0 to 3, vertex 4 waits there and 5 completes
            // the quad 2 3 5 4.
            if (n >= 2 && n % 2 == 1) {
                vertices.held[0] = vertices.held[2];
                vertices.held[1] = v;
            } else {
                vertices.held[std::min(n, 2)] = v;
            }
            break;
    }
}

// The matrices and the current colour are read at each vertex, so a colour set between two
// vertices affects the later one only. The result is not divided by w; that is left to the GPU.
void MakeVertex(float x, float y, float z, const float* st, BatchVertex* v) {
    float clip[4];
    TransformPoint(ModelViewProjection(), x, y, z, clip);
    v->x = clip[0];
    v->y = clip[1];
    v->z = clip[2];
    v->w = clip[3];
    v->r = vertices.colour[0];
    v->g = vertices.colour[1];
    v->b = vertices.colour[2];
    v->a = vertices.colour[3];
    v->s = st[0];
    v->t = st[1];
}

}  // namespace

// Holds until the next colour call, inside or outside glBegin, and also colours what glDrawArrays
// draws, as there is no colour array.
void glColor4f(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha) {
    vertices.colour[0] = Clamp01(red);
    vertices.colour[1] = Clamp01(green);
    vertices.colour[2] = Clamp01(blue);
    vertices.colour[3] = Clamp01(alpha);
}

// Sets alpha back to 1 even if an earlier glColor4f chose another.
void glColor3f(GLfloat red, GLfloat green, GLfloat blue) { glColor4f(red, green, blue, 1.0f); }

void glTexCoord2f(GLfloat s, GLfloat t) {
    vertices.texCoord[0] = s;
    vertices.texCoord[1] = t;
}

// A glBegin inside another is ignored and the open primitive goes on. With a refused mode
// insideBegin stays false, so glVertex3f drops the vertices that follow.
void glBegin(GLenum mode) {
    if (vertices.insideBegin) return;
    vertices.insideBegin = StartPrimitive(mode);
}

// Nothing is left to send: AddVertex passed on each triangle as it was completed.
void glEnd() { vertices.insideBegin = false; }

// A discarded vertex is not counted either, so it does not move the primitive on.
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    if (!vertices.insideBegin || DrawingDiscarded()) return;
    BatchVertex v;
    MakeVertex(x, y, z, vertices.texCoord, &v);
    AddVertex(v);
}

// The switch is separate from the pointer, so the two may be set in either order; other array
// names are ignored.
void glEnableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) vertices.vertexArray.enabled = true;
    if (array == GL_TEXTURE_COORD_ARRAY) vertices.texCoordArray.enabled = true;
}

void glDisableClientState(GLenum array) {
    if (array == GL_VERTEX_ARRAY) vertices.vertexArray.enabled = false;
    if (array == GL_TEXTURE_COORD_ARRAY) vertices.texCoordArray.enabled = false;
}

namespace {

// Float arrays only: the show's arrays are floats.
void SetArray(ClientArray* array, GLint size, GLenum type, GLsizei stride, const void* pointer) {
    // A refused call leaves the array's earlier settings in force.
    if (type != GL_FLOAT || size < 1 || size > 4 || stride < 0) return;
    array->size = size;
    // Stride 0 means tightly packed: two floats per element make a stride of 8 bytes.
    array->stride = stride ? stride : size * int(sizeof(float));
    // Only the address is kept. The caller's memory is read in glDrawArrays and must still be
    // valid then.
    array->pointer = static_cast<const unsigned char*>(pointer);
}

}  // namespace

void glVertexPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetArray(&vertices.vertexArray, size, type, stride, pointer);
}

void glTexCoordPointer(GLint size, GLenum type, GLsizei stride, const GLvoid* pointer) {
    SetArray(&vertices.texCoordArray, size, type, stride, pointer);
}

void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    // Inside glBegin this would overwrite the open primitive's mode, count and held vertices.
    if (vertices.insideBegin || first < 0 || count <= 0 || !vertices.vertexArray.enabled ||
        !vertices.vertexArray.pointer)
        return;
    if (DrawingDiscarded() || !StartPrimitive(mode)) return;
    for (GLsizei i = first; i < first + count; ++i) {
        // The stride is in bytes: with a stride of 20, element 2 starts at byte 40. Widening i
        // first keeps the product from overflowing an int.
        const float* position =
            reinterpret_cast<const float*>(vertices.vertexArray.pointer + size_t(i) * vertices.vertexArray.stride);
        // Components the array lacks become 0, so a two-component array lies in the plane z = 0.
        float xyz[3] = {position[0], vertices.vertexArray.size > 1 ? position[1] : 0.0f,
                        vertices.vertexArray.size > 2 ? position[2] : 0.0f};
        // Without a texture-coordinate array every vertex takes the current one.
        float st[2] = {vertices.texCoord[0], vertices.texCoord[1]};
        // The array's values go only into st; the current coordinate set by glTexCoord2f is
        // unchanged afterwards.
        if (vertices.texCoordArray.enabled && vertices.texCoordArray.pointer) {
            const float* coord = reinterpret_cast<const float*>(vertices.texCoordArray.pointer +
                                                                size_t(i) * vertices.texCoordArray.stride);
            st[0] = coord[0];
            st[1] = vertices.texCoordArray.size > 1 ? coord[1] : 0.0f;
        }
        BatchVertex v;
        MakeVertex(xyz[0], xyz[1], xyz[2], st, &v);
        AddVertex(v);
    }
}
