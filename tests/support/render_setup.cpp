// The show's drawing set-up in an offscreen context, for render tests and
// the benchmark.
#include "tests/support/render_setup.h"

#include <GL/glu.h>

#include <cstdio>

#include "platform/egl/offscreen_gl.h"
#include "scene/projection.h"

// Opens the show's GL state offscreen, draws single moments of it, makes textures and reads the
// result back for comparison or a PPM file. OpenShowContext must succeed before anything that
// calls GL. Phases count from 0 in code and from 1 in names, so phase 0 is "phase1".
std::string ShowPhaseName(int phase) { return "phase" + std::to_string(phase + 1); }

bool OpenShowContext(int width, int height) {
    // The context comes first because the projection and fixed state are set in the current one.
    if (!OpenOffscreenGL(width, height)) return false;
    ResizeScene(width, height);
    SetFixedSceneState();
    return true;
}

void DrawShowFrame(int phase) {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // Resets whichever matrix is current, so the modelview mode must be selected on entry.
    glLoadIdentity();
    DrawShowMoment(ScenePhaseStartMs(phase));
}

GLuint MakeRgbTexture(int width, int height, const std::vector<unsigned char>& rgb) {
    GLuint name = 0;
    glGenTextures(1, &name);
    // Rows have no padding: at width 5 a row is 15 bytes, where GL's default alignment of 4 would
    // step 16. The default is put back after the upload.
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
    // Packs rows without padding, as At expects; this setting stays in force afterwards.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, frame.rgb.data());
    return frame;
}

bool WritePpm(const Frame& frame, const std::string& path) {
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fprintf(file, "P6\n%d %d\n255\n", frame.width, frame.height);
    for (int y = frame.height - 1; y >= 0; --y) std::fwrite(frame.At(0, y), 3, frame.width, file);
    // Closing flushes buffered data, so a failure there counts as a failed write.
    return std::fclose(file) == 0;
}
