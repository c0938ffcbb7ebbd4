// The projection in an offscreen GL context: the viewport, the 45-degree
// perspective from 0.1 to 100 for the client's aspect (a height of 0 taken
// as 1), and the model-view matrix left current at the identity.
#include <GL/gl.h>
#include <gtest/gtest.h>

#include <cmath>

#include "platform/egl/offscreen_gl.h"
#include "scene/projection.h"

namespace {

TEST(Projection, ResizeSetsViewportProjectionAndResetsModelView) {
    ASSERT_TRUE(OpenOffscreenGL(64, 64)) << "no offscreen GL context";
    struct Case {
        int width, height;
        GLint viewportHeight;
        double aspect;
    };
    const Case cases[] = {{640, 480, 480, 640.0 / 480.0}, {640, 0, 1, 640.0}, {800, 600, 600, 800.0 / 600.0}};
    for (const Case& c : cases) {
        glMatrixMode(GL_MODELVIEW);
        glTranslatef(1, 2, 3);
        ResizeScene(c.width, c.height);
        GLint viewport[4], mode;
        GLfloat projection[16], modelView[16];
        glGetIntegerv(GL_VIEWPORT, viewport);
        glGetIntegerv(GL_MATRIX_MODE, &mode);
        glGetFloatv(GL_PROJECTION_MATRIX, projection);
        glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
        EXPECT_EQ(viewport[2], c.width);
        EXPECT_EQ(viewport[3], c.viewportHeight);
        EXPECT_EQ(mode, GL_MODELVIEW);
        double focal = 1.0 / std::tan(22.5 * M_PI / 180.0);
        EXPECT_NEAR(projection[5], focal, 1e-5);
        EXPECT_NEAR(projection[0], focal / c.aspect, 1e-5);
        // near 0.1, far 100: the depth row of the perspective matrix
        EXPECT_NEAR(projection[10], -(100.0 + 0.1) / (100.0 - 0.1), 1e-5);
        for (int i = 0; i < 16; ++i) EXPECT_EQ(modelView[i], (i % 5 == 0) ? 1.0f : 0.0f);
    }
    CloseOffscreenGL();
}

}  // namespace
