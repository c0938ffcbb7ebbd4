// Matrix arithmetic of the fixed-function pipeline (see gl_math.h).
#include "platform/gl_emulation/gl_math.h"

#include <cmath>

namespace {

// Changes a caller's column-major matrix in place, each factor multiplied on the right, so that
// the transformation applied last acts on a point first. Translation and scaling touch only the
// columns they affect; rotation and perspective build a whole factor and pass it to
// MultiplyMatrix. Nothing is kept here between calls.
constexpr double kPi = 3.14159265358979323846;

}  // namespace

void LoadIdentityMatrix(GlMatrix* matrix) {
    // Every fifth element (0, 5, 10, 15) lies on the diagonal.
    for (int i = 0; i < 16; ++i) matrix->m[i] = (i % 5 == 0) ? 1.0f : 0.0f;
}

void MultiplyMatrix(GlMatrix* matrix, const GlMatrix& factor) {
    // The loops overwrite matrix while its old elements are still needed, hence the copy. factor
    // is not copied, so it must not refer to the same matrix.
    const GlMatrix left = *matrix;
    for (int column = 0; column < 4; ++column) {
        for (int row = 0; row < 4; ++row) {
            float sum = 0.0f;
            for (int k = 0; k < 4; ++k) sum += left.m[4 * k + row] * factor.m[4 * column + k];
            matrix->m[4 * column + row] = sum;
        }
    }
}

void TranslateMatrix(GlMatrix* matrix, float x, float y, float z) {
    float* m = matrix->m;
    // Only the last column changes, and each row reads only its own old elements, so no copy is
    // needed.
    for (int row = 0; row < 4; ++row) m[12 + row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}

void RotateMatrix(GlMatrix* matrix, float degrees, float x, float y, float z) {
    const float length = std::sqrt(x * x + y * y + z * z);
    if (length == 0.0f) return;
    x /= length;
    y /= length;
    z /= length;
    const float radians = float(double(degrees) * kPi / 180.0);
    const float c = std::cos(radians), s = std::sin(radians), t = 1.0f - c;
    GlMatrix rotation;
    LoadIdentityMatrix(&rotation);
    float* r = rotation.m;
    // For 90 degrees about z, c is 0 and s and t are 1: r[1] becomes 1 and r[4] becomes -1,
    // turning +x into +y.
    r[0] = t * x * x + c;
    r[1] = t * x * y + s * z;
    r[2] = t * x * z - s * y;
    r[4] = t * x * y - s * z;
    r[5] = t * y * y + c;
    r[6] = t * y * z + s * x;
    r[8] = t * x * z + s * y;
    r[9] = t * y * z - s * x;
    r[10] = t * z * z + c;
    MultiplyMatrix(matrix, rotation);
}

void ScaleMatrix(GlMatrix* matrix, float x, float y, float z) {
    for (int row = 0; row < 4; ++row) {
        matrix->m[row] *= x;
        matrix->m[4 + row] *= y;
        matrix->m[8 + row] *= z;
    }
}

void PerspectiveMatrix(GlMatrix* matrix, double fovyDegrees, double aspect, double zNear, double zFar) {
    const double radians = fovyDegrees / 2.0 * kPi / 180.0;
    const double sine = std::sin(radians), depth = zFar - zNear;
    // GLU leaves the matrix alone when the volume is empty.
    if (depth == 0.0 || sine == 0.0 || aspect == 0.0) return;
    const double cotangent = std::cos(radians) / sine;
    GlMatrix perspective = {};
    perspective.m[0] = float(cotangent / aspect);
    perspective.m[5] = float(cotangent);
    perspective.m[10] = float(-(zFar + zNear) / depth);
    // Makes w equal to -z, the distance in front of the eye. With zNear 1 and zFar 3, m[10] is -2
    // and m[14] is -3, so z = -1 gives -1 / 1 and z = -3 gives 3 / 3, the two ends of the depth
    // range.
    perspective.m[11] = -1.0f;
    perspective.m[14] = float(-2.0 * zNear * zFar / depth);
    MultiplyMatrix(matrix, perspective);
}

void TransformPoint(const GlMatrix& matrix, float x, float y, float z, float out[4]) {
    const float* m = matrix.m;
    for (int row = 0; row < 4; ++row) out[row] = m[row] * x + m[4 + row] * y + m[8 + row] * z + m[12 + row];
}
