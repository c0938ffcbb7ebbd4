// The GL emulation against a recording of WebGL: what reaches WebGL for the
// GL 1.1 and GLU calls the scene makes (programs, buffer, uniforms, draw
// calls and their vertices, texture uploads, switches), compiled natively.
#include <GL/gl.h>
#include <GL/glu.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "platform/gl_emulation/gl_emulation.h"
#include "tests/support/recording_webgl.h"

namespace {

class GlEmulation : public ::testing::Test {
protected:
    void SetUp() override {
        ForgetWebGl();
        ASSERT_TRUE(StartGlContext(640, 480));
    }
    void TearDown() override { StopGlContext(); }

    static const std::vector<WebGlDraw>& Draws() { return RecordedWebGl().draws; }
};

void Triangle(float x, float y, float z) {
    glBegin(GL_TRIANGLES);
    glVertex3f(x, y, z);
    glVertex3f(x + 1.0f, y, z);
    glVertex3f(x, y + 1.0f, z);
    glEnd();
}

TEST_F(GlEmulation, StartsTwoProgramsABufferAndTheSamplersUnit) {
    const WebGlRecording& webgl = RecordedWebGl();
    EXPECT_EQ(CountWebGlCalls("linkProgram"), 2);
    EXPECT_EQ(CountWebGlCalls("genBuffers"), 1);
    EXPECT_NE(webgl.boundBuffer, 0u);
    ASSERT_EQ(webgl.uniforms.count("picture"), 1u);
    EXPECT_EQ(webgl.uniforms.at("picture"), 0);
    // Nothing is drawn before the show draws.
    EXPECT_EQ(CountWebGlCalls("drawArrays"), 0);
}

TEST(GlEmulationRefused, ARefusedShaderStartsNothingAndDrawsNothing) {
    ForgetWebGl();
    RecordedWebGl().refuseShaders = true;
    EXPECT_FALSE(StartGlContext(640, 480));
    Triangle(0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    FlushGlDrawing();
    EXPECT_EQ(CountWebGlCalls("drawArrays"), 0);
    EXPECT_EQ(CountWebGlCalls("clear"), 0);
    StopGlContext();
}

// Immediate mode: each vertex takes the colour and texture coordinate
// current when it is given; colours are clamped as GL clamps them.
TEST_F(GlEmulation, ImmediateModeTakesTheCurrentColourAndTextureCoordinate) {
    glColor4f(1.0f, 0.5f, -0.25f, 2.0f);
    glTexCoord2f(0.25f, 0.75f);
    glBegin(GL_QUADS);
    glVertex3f(0, 0, 0);
    glVertex3f(1, 0, 0);
    glColor3f(0.0f, 1.0f, 0.0f);
    glTexCoord2f(1.0f, 0.0f);
    glVertex3f(1, 1, 0);
    glVertex3f(0, 1, 0);
    glEnd();
    FlushGlDrawing();

    ASSERT_EQ(Draws().size(), 1u);
    const WebGlDraw& draw = Draws()[0];
    EXPECT_EQ(draw.mode, GLenum(GL_TRIANGLES));
    EXPECT_FALSE(draw.textured);  // texturing is off
    ASSERT_EQ(draw.vertices.size(), 6u);
    // The quad (0 1 2 3) as (0 1 2) and (0 2 3).
    const float expected[6][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 0}, {1, 1}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        const BatchVertex& v = draw.vertices[i];
        SCOPED_TRACE(i);
        EXPECT_FLOAT_EQ(v.x, expected[i][0]);
        EXPECT_FLOAT_EQ(v.y, expected[i][1]);
        EXPECT_FLOAT_EQ(v.w, 1.0f);
        const bool second = expected[i][1] == 1.0f;  // given after the colour changed
        EXPECT_FLOAT_EQ(v.r, second ? 0.0f : 1.0f);
        EXPECT_FLOAT_EQ(v.g, second ? 1.0f : 0.5f);
        EXPECT_FLOAT_EQ(v.b, 0.0f);
        EXPECT_FLOAT_EQ(v.a, 1.0f);
        EXPECT_FLOAT_EQ(v.s, second ? 1.0f : 0.25f);
        EXPECT_FLOAT_EQ(v.t, second ? 0.0f : 0.75f);
    }
}

TEST_F(GlEmulation, EveryPrimitiveBecomesItsTriangles) {
    struct Case {
        GLenum mode;
        int vertices, triangles;
    };
    const Case cases[] = {{GL_TRIANGLES, 7, 2},    {GL_QUADS, 9, 4},   {GL_TRIANGLE_STRIP, 5, 3},
                          {GL_TRIANGLE_FAN, 5, 3}, {GL_POLYGON, 5, 3}, {GL_QUAD_STRIP, 7, 4},
                          {GL_POINTS, 3, 0},       {GL_LINES, 4, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        ForgetWebGl();
        ASSERT_TRUE(StartGlContext(640, 480));
        glBegin(c.mode);
        for (int i = 0; i < c.vertices; ++i) glVertex3f(float(i), float(i % 2), 0.0f);
        glEnd();
        FlushGlDrawing();
        size_t drawn = 0;
        for (const WebGlDraw& draw : Draws()) drawn += draw.vertices.size();
        EXPECT_EQ(drawn, size_t(3 * c.triangles));
    }
}

// The matrix stacks: the projection times the model-view in force when a
// vertex is given; a push keeps, a pop gives back, an empty stack stays.
TEST_F(GlEmulation, VerticesGoThroughTheMatrixStacks) {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, 4.0 / 3.0, 0.1, 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    glTranslatef(0.0f, 0.0f, -5.0f);
    glPushMatrix();
    glTranslatef(1.0f, 0.0f, 0.0f);
    glScalef(2.0f, 2.0f, 2.0f);
    Triangle(0, 0, 0);  // eye space (1, 0, -5), (3, 0, -5), (1, 2, -5)
    glPopMatrix();
    glPopMatrix();      // the stack's last level: stays
    Triangle(0, 0, 0);  // eye space (0, 0, -5), (1, 0, -5), (0, 1, -5)
    FlushGlDrawing();

    ASSERT_EQ(Draws().size(), 1u);
    const std::vector<BatchVertex>& v = Draws()[0].vertices;
    ASSERT_EQ(v.size(), 6u);
    const float f = float(1.0 / std::tan(22.5 * M_PI / 180.0));
    const float eye[6][2] = {{1, 0}, {3, 0}, {1, 2}, {0, 0}, {1, 0}, {0, 1}};
    for (int i = 0; i < 6; ++i) {
        SCOPED_TRACE(i);
        EXPECT_NEAR(v[i].x, f / (4.0f / 3.0f) * eye[i][0], 1e-5f);
        EXPECT_NEAR(v[i].y, f * eye[i][1], 1e-5f);
        EXPECT_NEAR(v[i].w, 5.0f, 1e-5f);
    }
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_FLOAT_EQ(modelView[14], -5.0f);
    EXPECT_FLOAT_EQ(modelView[12], 0.0f);
}

// gluBuild2DMipmaps: every level down to 1 x 1 reaches WebGL as packed RGB
// (the picture given blue first); the texture is sampled only once it is
// complete for its filter.
TEST_F(GlEmulation, MipmapLevelsReachWebGlAndACompleteTextureIsSampled) {
    // 4 x 2 pixels, blue first, rows padded to 4 bytes.
    std::vector<unsigned char> picture(2 * 12);
    for (size_t i = 0; i < picture.size(); ++i) picture[i] = (unsigned char)(10 * i);
    GLuint names[2];
    glGenTextures(2, names);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_NEAREST);
    ASSERT_EQ(gluBuild2DMipmaps(GL_TEXTURE_2D, 3, 4, 2, GL_BGR_EXT, GL_UNSIGNED_BYTE, picture.data()), 0);

    const WebGlRecording& webgl = RecordedWebGl();
    ASSERT_EQ(webgl.textures.size(), 1u);
    const WebGlTexture& texture = webgl.textures.begin()->second;
    const uint32_t device = webgl.textures.begin()->first;
    EXPECT_EQ(texture.minFilter, GLenum(GL_LINEAR_MIPMAP_NEAREST));
    ASSERT_EQ(texture.levels.size(), 3u);
    const int sizes[3][2] = {{4, 2}, {2, 1}, {1, 1}};
    for (int level = 0; level < 3; ++level) {
        EXPECT_EQ(texture.levels.at(level).width, sizes[level][0]);
        EXPECT_EQ(texture.levels.at(level).height, sizes[level][1]);
    }
    // Level 0 is the picture itself, red first.
    const std::vector<unsigned char>& base = texture.levels.at(0).rgb;
    ASSERT_EQ(base.size(), 24u);
    EXPECT_EQ(base[0], picture[2]);
    EXPECT_EQ(base[2], picture[0]);
    EXPECT_EQ(base[12], picture[12 + 2]);

    // The second texture has level 0 only: with a mipmap filter it is not
    // complete, and is drawn as if texturing were off.
    glBindTexture(GL_TEXTURE_2D, names[1]);
    const unsigned char texels[12] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 2, 2, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 3, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, texels);  // not a power of two
    glEnable(GL_TEXTURE_2D);
    Triangle(0, 0, 0);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    Triangle(0, 0, 0);
    glBindTexture(GL_TEXTURE_2D, names[0]);
    Triangle(0, 0, 0);
    FlushGlDrawing();

    ASSERT_EQ(Draws().size(), 3u);
    EXPECT_FALSE(Draws()[0].textured);
    EXPECT_TRUE(Draws()[1].textured);
    EXPECT_NE(Draws()[1].texture, device);
    EXPECT_EQ(webgl.textures.at(Draws()[1].texture).levels.at(0).width, 2);
    EXPECT_TRUE(Draws()[2].textured);
    EXPECT_EQ(Draws()[2].texture, device);
}

// Blending and the scissor test reach WebGL with each draw call; state that
// did not change is not sent again; a clear keeps to the scissor box.
TEST_F(GlEmulation, BlendingAndScissorStateGoWithEachDraw) {
    Triangle(0, 0, 0);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    Triangle(0, 0, 0);
    Triangle(1, 0, 0);  // the same state: the same draw call
    glEnable(GL_SCISSOR_TEST);
    glScissor(0, 60, 640, 360);
    Triangle(0, 0, 0);
    glClearColor(0.5f, 2.0f, 0.0f, 1.0f);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glDisable(GL_SCISSOR_TEST);
    glDisable(GL_BLEND);
    Triangle(0, 0, 0);
    FlushGlDrawing();

    const std::vector<WebGlDraw>& draws = Draws();
    ASSERT_EQ(draws.size(), 4u);
    EXPECT_FALSE(draws[0].switches.blend);
    EXPECT_TRUE(draws[1].switches.blend);
    EXPECT_EQ(draws[1].vertices.size(), 6u);
    EXPECT_EQ(draws[1].switches.blendSource, GLenum(GL_SRC_ALPHA));
    EXPECT_EQ(draws[1].switches.blendDestination, GLenum(GL_ONE));
    EXPECT_FALSE(draws[1].switches.scissorTest);
    EXPECT_TRUE(draws[2].switches.scissorTest);
    const int32_t box[4] = {0, 60, 640, 360};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(draws[2].switches.scissorBox[i], box[i]);
    EXPECT_FALSE(draws[3].switches.blend);
    EXPECT_FALSE(draws[3].switches.scissorTest);
    const int32_t viewport[4] = {0, 0, 640, 480};
    for (int i = 0; i < 4; ++i) EXPECT_EQ(draws[3].switches.viewport[i], viewport[i]);
    EXPECT_EQ(CountWebGlCalls("blendFunc"), 1);
    EXPECT_EQ(CountWebGlCalls("viewport"), 1);

    const std::vector<WebGlClear>& clears = RecordedWebGl().clears;
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_EQ(clears[0].mask, GLbitfield(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT));
    EXPECT_TRUE(clears[0].switches.scissorTest);
    EXPECT_FLOAT_EQ(clears[0].colour[0], 0.5f);
    EXPECT_FLOAT_EQ(clears[0].colour[1], 1.0f);
    EXPECT_FLOAT_EQ(clears[0].depth, 1.0f);
}

// glCopyTexSubImage2D: what was drawn goes first, then the copy into the
// level; a copy outside the level is refused; while drawing is discarded the
// level is left without an image, so that its maker can tell.
TEST_F(GlEmulation, CopyTexSubImageCopiesAfterWhatWasDrawn) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexImage2D(GL_TEXTURE_2D, 0, 3, 256, 128, 0, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
    Triangle(0, 0, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 10, 20, 256, 128);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 1, 0, 10, 20, 256, 128);  // one column too far

    const WebGlRecording& webgl = RecordedWebGl();
    ASSERT_EQ(webgl.copies.size(), 1u);
    const WebGlCopy& copy = webgl.copies[0];
    EXPECT_EQ(copy.x, 10);
    EXPECT_EQ(copy.y, 20);
    EXPECT_EQ(copy.width, 256);
    EXPECT_EQ(copy.height, 128);
    EXPECT_EQ(webgl.textures.at(copy.texture).levels.at(0).width, 256);
    EXPECT_TRUE(webgl.textures.at(copy.texture).levels.at(0).rgb.empty());
    ASSERT_EQ(Draws().size(), 1u);
    const auto draw = std::find(webgl.calls.begin(), webgl.calls.end(), "drawArrays");
    const auto copied = std::find(webgl.calls.begin(), webgl.calls.end(), "copyTexSubImage2D");
    EXPECT_LT(draw - webgl.calls.begin(), copied - webgl.calls.begin());

    DiscardGlDrawing(true);
    Triangle(0, 0, 0);
    glCopyTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, 0, 0, 256, 128);
    DiscardGlDrawing(false);
    FlushGlDrawing();
    EXPECT_EQ(webgl.copies.size(), 1u);
    EXPECT_EQ(Draws().size(), 1u);
    GLint width = -1;
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
    EXPECT_EQ(width, 0);
}

// gluSphere: a quad strip per stack, every point on the sphere, the texture
// coordinates within 0..1.
TEST_F(GlEmulation, TheSphereIsTrianglesOnItsSurface) {
    const int slices = 8, stacks = 4;
    GLUquadric* quadric = gluNewQuadric();
    ASSERT_NE(quadric, nullptr);
    gluQuadricTexture(quadric, GL_TRUE);
    gluSphere(quadric, 2.0, slices, stacks);
    gluDeleteQuadric(quadric);
    FlushGlDrawing();

    size_t count = 0;
    for (const WebGlDraw& draw : Draws()) {
        for (const BatchVertex& v : draw.vertices) {
            EXPECT_NEAR(v.x * v.x + v.y * v.y + v.z * v.z, 4.0f, 1e-4f);
            EXPECT_GE(v.s, 0.0f);
            EXPECT_LE(v.s, 1.0f);
            EXPECT_GE(v.t, 0.0f);
            EXPECT_LE(v.t, 1.0f);
        }
        count += draw.vertices.size();
    }
    EXPECT_EQ(count, size_t(3 * 2 * slices * stacks));
}

// A new context starts from GL's start values whatever the last one left.
TEST_F(GlEmulation, ANewContextStartsFromTheStartValues) {
    glEnable(GL_BLEND);
    glEnable(GL_SCISSOR_TEST);
    glEnable(GL_TEXTURE_2D);
    glScissor(1, 2, 3, 4);
    glMatrixMode(GL_PROJECTION);
    glTranslatef(1, 2, 3);
    glColor3f(0, 0, 0);
    glBegin(GL_TRIANGLES);  // left open
    DiscardGlDrawing(true);
    StopGlContext();

    ForgetWebGl();
    ASSERT_TRUE(StartGlContext(800, 600));
    for (GLenum cap : {GL_BLEND, GL_SCISSOR_TEST, GL_TEXTURE_2D, GL_DEPTH_TEST}) {
        EXPECT_EQ(glIsEnabled(cap), GL_FALSE) << cap;
    }
    GLint viewport[4], scissor[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    glGetIntegerv(GL_SCISSOR_BOX, scissor);
    const GLint window[4] = {0, 0, 800, 600};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(viewport[i], window[i]);
        EXPECT_EQ(scissor[i], window[i]);
    }
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    for (int i = 0; i < 16; ++i) EXPECT_EQ(projection[i], i % 5 == 0 ? 1.0f : 0.0f) << i;
    Triangle(0, 0, 0);  // a new primitive; white; drawn
    FlushGlDrawing();
    ASSERT_EQ(Draws().size(), 1u);
    EXPECT_FLOAT_EQ(Draws()[0].vertices[0].r, 1.0f);
}

}  // namespace
