// The matrix arithmetic of the fixed-function pipeline: 4 x 4 float
// matrices in GL's column-major order, multiplied on the right as
// glTranslatef, glRotatef, glScalef and gluPerspective multiply the current
// matrix. No GL here, so the native tests can hold it against Mesa.
#pragma once

struct GlMatrix {
    float m[16];  // column-major: m[4 * column + row]
};

constexpr GlMatrix kIdentityMatrix = {{1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1}};

void LoadIdentityMatrix(GlMatrix* matrix);
// matrix = matrix * factor
void MultiplyMatrix(GlMatrix* matrix, const GlMatrix& factor);
void TranslateMatrix(GlMatrix* matrix, float x, float y, float z);
// Degrees about the axis (x, y, z), which need not be of unit length; a
// zero axis leaves the matrix as it is.
void RotateMatrix(GlMatrix* matrix, float degrees, float x, float y, float z);
void ScaleMatrix(GlMatrix* matrix, float x, float y, float z);
// gluPerspective: computed in double as GLU does, applied in float.
void PerspectiveMatrix(GlMatrix* matrix, double fovyDegrees, double aspect, double zNear, double zFar);

// out = matrix * (x, y, z, 1)
void TransformPoint(const GlMatrix& matrix, float x, float y, float z, float out[4]);
