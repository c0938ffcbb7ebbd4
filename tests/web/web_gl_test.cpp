// The GL emulation's OpenGL 1.1 and GLU (the web's), the parts that must come out as
// Mesa's: the matrices of glTranslatef, glRotatef, glScalef and
// gluPerspective; the mipmap levels of gluBuild2DMipmaps; the vertices and
// texture coordinates of gluSphere; and the C library's rand() sequence,
// which the sprite field is seeded from. Each is compiled here natively and
// held against Mesa's GL and GLU and glibc themselves.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

#include "platform/egl/offscreen_gl.h"
#include "platform/gl_emulation/gl_math.h"
#include "platform/gl_emulation/gl_mipmaps.h"
#include "platform/gl_emulation/gl_sphere.h"
#include "platform/web/glibc_rand.h"

// --- a recorder of immediate-mode calls -----------------------------------------
// Defined here, these take the calls of Mesa's GLU and of our sphere alike.

namespace {

struct RecordedVertex {
    GLenum primitive;
    float s, t;
    float x, y, z;
};
std::vector<RecordedVertex> recorded;
GLenum recordedPrimitive = 0;
float recordedS = 0.0f, recordedT = 0.0f;

}  // namespace

extern "C" {
void glBegin(GLenum mode) { recordedPrimitive = mode; }
void glEnd() { recordedPrimitive = 0; }
void glNormal3f(GLfloat, GLfloat, GLfloat) {}
void glTexCoord2f(GLfloat s, GLfloat t) {
    recordedS = s;
    recordedT = t;
}
void glVertex3f(GLfloat x, GLfloat y, GLfloat z) {
    recorded.push_back({recordedPrimitive, recordedS, recordedT, x, y, z});
}
}

namespace {

class WebGlTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() { haveGL = OpenOffscreenGL(1, 1); }
    static void TearDownTestSuite() { CloseOffscreenGL(); }
    void SetUp() override {
        if (!haveGL) GTEST_SKIP() << "no offscreen GL context";
    }
    static bool haveGL;
};
bool WebGlTest::haveGL = false;

// --- matrices ---------------------------------------------------------------------

struct MatrixCase {
    const char* name;
    std::function<void()> mesa;
    std::function<void(GlMatrix*)> ours;
};

TEST_F(WebGlTest, MatricesAreMesas) {
    // clang-format off
    const MatrixCase cases[] = {
        {"translate", [] { glTranslatef(1.5f, -2.25f, -40.0f); },
         [](GlMatrix* m) { TranslateMatrix(m, 1.5f, -2.25f, -40.0f); }},
        {"rotate about the diagonal, then again",
         [] { glRotatef(33.0f, 1.0f, 1.0f, 1.0f); glRotatef(-721.5f, 1.0f, 1.0f, 1.0f); },
         [](GlMatrix* m) { RotateMatrix(m, 33.0f, 1.0f, 1.0f, 1.0f); RotateMatrix(m, -721.5f, 1.0f, 1.0f, 1.0f); }},
        {"rotate about each axis",
         [] { glRotatef(10.0f, 1, 0, 0); glRotatef(20.0f, 0, 1, 0); glRotatef(-30.0f, 0, 0, 1); },
         [](GlMatrix* m) { RotateMatrix(m, 10.0f, 1, 0, 0); RotateMatrix(m, 20.0f, 0, 1, 0); RotateMatrix(m, -30.0f, 0, 0, 1); }},
        {"rotate about a long axis", [] { glRotatef(-45.0f, 0.0f, 3.0f, 4.0f); },
         [](GlMatrix* m) { RotateMatrix(m, -45.0f, 0.0f, 3.0f, 4.0f); }},
        {"the tunnel's layer", [] { glTranslatef(0, 0, -5); glScalef(5, 5, 90); glRotatef(-17.5f, 1, 1, 0); },
         [](GlMatrix* m) { TranslateMatrix(m, 0, 0, -5); ScaleMatrix(m, 5, 5, 90); RotateMatrix(m, -17.5f, 1, 1, 0); }},
        {"the show's projection", [] { gluPerspective(45.0, 640.0 / 480.0, double(0.1f), 100.0); },
         [](GlMatrix* m) { PerspectiveMatrix(m, 45.0, 640.0 / 480.0, double(0.1f), 100.0); }},
        {"projection of a wide window, then a move",
         [] { gluPerspective(45.0, 1920.0 / 1080.0, double(0.1f), 100.0); glTranslatef(0, 1.25f, -2); },
         [](GlMatrix* m) { PerspectiveMatrix(m, 45.0, 1920.0 / 1080.0, double(0.1f), 100.0); TranslateMatrix(m, 0, 1.25f, -2); }},
    };
    // clang-format on
    for (const MatrixCase& c : cases) {
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        c.mesa();
        GLfloat mesa[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, mesa);
        GlMatrix ours;
        LoadIdentityMatrix(&ours);
        c.ours(&ours);
        for (int i = 0; i < 16; ++i) {
            EXPECT_NEAR(ours.m[i], mesa[i], 2e-6f * std::max(1.0f, std::fabs(mesa[i])))
                << c.name << ", element " << i;
        }
    }
}

// --- mipmaps ----------------------------------------------------------------------

// A picture of noise, 3 bytes a pixel, rows padded to 4 bytes as a bitmap's.
std::vector<unsigned char> Noise(int width, int height, size_t rowBytes) {
    std::vector<unsigned char> bytes(rowBytes * height);
    unsigned state = unsigned(width * 7919 + height);
    for (unsigned char& b : bytes) b = (unsigned char)((state = state * 1103515245u + 12345u) >> 16);
    return bytes;
}

TEST_F(WebGlTest, MipmapLevelsAreGlus) {
    // The show's pictures (800 x 600 and 512 x 512), scaling both ways,
    // ties between powers of two (3, 6, 12, 24, 48 go up; 5 and 37 down), and
    // either side reaching 1 before the other (pairs rather than blocks).
    // GLU's scaling reads wrong bytes in some pictures where one side keeps
    // its size (5 x 1, 800 x 512, one pixel wide in rows padded to 4 bytes);
    // no picture of the show is such, and they are left out.
    const int sizes[][2] = {{800, 600}, {512, 512}, {640, 480}, {512, 600}, {37, 5}, {3, 3},
                            {3, 7},     {300, 17},  {6, 12},    {24, 48},   {96, 3}};
    for (const auto& size : sizes) {
        const int width = size[0], height = size[1];
        const size_t rowBytes = (size_t(width) * 3 + 3) / 4 * 4;
        const std::vector<unsigned char> picture = Noise(width, height, rowBytes);

        GLuint texture = 0;
        glGenTextures(1, &texture);
        glBindTexture(GL_TEXTURE_2D, texture);
        glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_BGR_EXT, GL_UNSIGNED_BYTE, picture.data()),
                  0);

        int levelWidth = NearestPowerOfTwo(width), levelHeight = NearestPowerOfTwo(height);
        std::vector<unsigned char> ours(size_t(levelWidth) * levelHeight * 3), next;
        MakeMipmapBase(picture.data(), width, height, rowBytes, true, ours.data(), levelWidth, levelHeight);
        for (int level = 0;; ++level) {
            GLint mesaWidth = 0, mesaHeight = 0;
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &mesaWidth);
            glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &mesaHeight);
            ASSERT_EQ(mesaWidth, levelWidth) << width << " x " << height << ", level " << level;
            ASSERT_EQ(mesaHeight, levelHeight) << width << " x " << height << ", level " << level;
            std::vector<unsigned char> mesa(ours.size());
            glGetTexImage(GL_TEXTURE_2D, level, GL_RGB, GL_UNSIGNED_BYTE, mesa.data());
            const size_t differ = std::mismatch(mesa.begin(), mesa.end(), ours.begin()).first - mesa.begin();
            EXPECT_EQ(differ, mesa.size())
                << width << " x " << height << ", level " << level << ": first differing byte";
            if (levelWidth == 1 && levelHeight == 1) break;
            next.resize(size_t(std::max(1, levelWidth / 2)) * std::max(1, levelHeight / 2) * 3);
            HalveMipmapLevel(ours.data(), levelWidth, levelHeight, next.data());
            ours.swap(next);
            levelWidth = std::max(1, levelWidth / 2);
            levelHeight = std::max(1, levelHeight / 2);
        }
        glDeleteTextures(1, &texture);
    }
    EXPECT_EQ(glGetError(), GLenum(GL_NO_ERROR));
}

// --- the sphere --------------------------------------------------------------------

TEST(WebGlSphere, VerticesAndTextureCoordinatesAreGlus) {
    // The tunnel's two layers, and the smallest sphere GLU draws.
    const int shapes[][2] = {{30, 32}, {32, 32}, {2, 1}, {5, 3}};
    for (const auto& shape : shapes) {
        recorded.clear();
        GLUquadric* quadric = gluNewQuadric();
        gluQuadricNormals(quadric, GLU_SMOOTH);
        gluQuadricTexture(quadric, GL_TRUE);
        gluSphere(quadric, 1.0, shape[0], shape[1]);
        gluDeleteQuadric(quadric);
        const std::vector<RecordedVertex> glu = recorded;

        recorded.clear();
        DrawQuadricSphere(1.0, shape[0], shape[1], true);
        ASSERT_EQ(recorded.size(), glu.size()) << shape[0] << " slices, " << shape[1] << " stacks";
        for (size_t i = 0; i < glu.size(); ++i) {
            const RecordedVertex &a = glu[i], &b = recorded[i];
            SCOPED_TRACE(testing::Message() << shape[0] << " slices, " << shape[1] << " stacks, vertex " << i);
            EXPECT_EQ(a.primitive, b.primitive);
            EXPECT_NEAR(a.s, b.s, 1e-6f);
            EXPECT_NEAR(a.t, b.t, 1e-6f);
            EXPECT_NEAR(a.x, b.x, 1e-6f);
            EXPECT_NEAR(a.y, b.y, 1e-6f);
            EXPECT_NEAR(a.z, b.z, 1e-6f);
        }
    }
}

// --- rand() ------------------------------------------------------------------------

TEST(WebGlibcRand, SequenceIsGlibcs) {
    // Unseeded, the sequence of seed 1, as the show's first sprite field
    // takes it; then seeds of every kind, time-like and beyond 2^31 among them.
    std::srand(1);
    for (int i = 0; i < 100000; ++i) ASSERT_EQ(NextGlibcRand(), std::rand()) << "draw " << i;
    for (unsigned seed : {0u, 1u, 2u, 12345u, 1700000000u, 0x80000000u, 0xFFFFFFFFu}) {
        std::srand(seed);
        SeedGlibcRand(seed);
        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ(NextGlibcRand(), std::rand()) << "seed " << seed << ", draw " << i;
    }
}

}  // namespace
