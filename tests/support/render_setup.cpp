// The show's drawing set-up in an offscreen context, for render tests and
// the benchmark.
#include "tests/support/render_setup.h"

#include <GL/glu.h>

#include <cstdio>

#include "scene/cube_lattice.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/tunnel.h"
#include "tests/support/offscreen_gl.h"

const ShowPhase kShowPhases[kShowPhaseCount] = {
    {"phase1", DrawSpriteField, DrawCollageOverlayA},
    {"phase2", DrawCubeLattice, DrawCollageOverlayA},
    {"phase3", DrawTitleOverlay, DrawCollageOverlayB},
    {"phase4", DrawCubeLattice, DrawCollageOverlayB},
    {"phase5", DrawSpriteField, DrawCollageOverlayB},
};

bool OpenShowContext(int width, int height) {
    if (!OpenOffscreenGL(width, height)) return false;
    // The window's projection: 45 degrees vertical, near plane 0.1 as a
    // float widened to double, far plane 100.
    glViewport(0, 0, width, height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45.0, double(width) / double(height), double(0.1f), 100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The fixed state of every start-up.
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
    return true;
}

void DrawShowFrame(int phase) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    kShowPhases[phase].firstRoutine();
    kShowPhases[phase].secondRoutine();
    DrawTunnelBackdrop();
    DrawLetterboxBars();
}

GLuint MakeRgbTexture(int width, int height, const std::vector<unsigned char>& rgb) {
    GLuint name = 0;
    glGenTextures(1, &name);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glBindTexture(GL_TEXTURE_2D, name);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    gluBuild2DMipmaps(GL_TEXTURE_2D, 3, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    return name;
}

GLuint MakeSolidTexture(int width, int height, unsigned char r, unsigned char g, unsigned char b) {
    std::vector<unsigned char> rgb(size_t(width) * height * 3);
    for (size_t i = 0; i < rgb.size(); i += 3) {
        rgb[i] = r;
        rgb[i + 1] = g;
        rgb[i + 2] = b;
    }
    return MakeRgbTexture(width, height, rgb);
}

Frame ReadFrame(int width, int height) {
    Frame frame;
    frame.width = width;
    frame.height = height;
    frame.rgb.resize(size_t(width) * height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    return frame;
}

bool WritePpm(const Frame& frame, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
    for (int y = frame.height - 1; y >= 0; --y) std::fwrite(frame.At(0, y), 3, frame.width, file);
    return std::fclose(file) == 0;
}
