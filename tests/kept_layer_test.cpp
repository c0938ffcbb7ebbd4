// The kept layers against the passes they stand for: whole frames of every
// phase drawn by the timeline (the layer added over the sprites or the
// lattice already in the frame) and the same frames composed here from the
// phase table's two routines drawn live, compared byte for byte (RGBA);
// and the same without the tunnel, where the layer's alpha shows.
// At the show's two window sizes, in a window resized to a wide one and
// back, and after a new context (F1); each round twice, so that a layer is both made and
// reused. Also: without the layer the timeline draws the passes, and the
// layer is held in a texture of 8 bits per channel.
//
// Exact on llvmpipe, the renderer the show is tested on. Softpipe blends
// in floating point and rounds after each pass, so there the sum of the
// passes drawn onto black and added once differs from the passes added one
// by one, by up to 3 of 255; ctest runs the suite there too
// (kept_layer_test_softpipe, with AMBRELUNE_EXPECT_RENDERER naming it).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/double/recording_double.h"
#include "platform/egl/offscreen_gl.h"
#include "scene/cube_lattice.h"
#include "scene/director.h"
#include "scene/kept_layer.h"
#include "scene/overlays.h"
#include "scene/projection.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/timeline.h"
#include "scene/tunnel.h"
#include "scene/scene_reset.h"
#include "tests/support/render_setup.h"

namespace {

// The phase table as the show describes it: first routine, second routine.
struct PhaseRoutines {
    void (*first)();
    void (*second)();
};
const PhaseRoutines kPhaseRoutines[kShowPhaseCount] = {
    {DrawSpriteField, DrawCollageOverlayA},  {DrawCubeLattice, DrawCollageOverlayA},
    {DrawTitleOverlay, DrawCollageOverlayB}, {DrawCubeLattice, DrawCollageOverlayB},
    {DrawSpriteField, DrawCollageOverlayB},
};

// What moves, set alike before both drawings of a phase: the lattice at a
// yaw where it leaves much of the band unsaturated, the sprites moving on
// by a frame time as in the show.
struct Pose {
    float yaw, spin, tunnelAngle, frameSeconds;
};
const Pose kPoses[kShowPhaseCount] = {
    {0.0f, 0.0f, 41.5f, 0.08f},     {40.0f, 80.0f, 75.5f, 0.09f}, {0.0f, 0.0f, 200.0f, 0.06f},
    {80.0f, 245.0f, 400.0f, 0.10f}, {0.0f, 0.0f, 512.5f, 0.07f},
};

SpriteParticle savedField[kSpriteCount];

void SetPose(int phase) {
    latticeState.yaw = kPoses[phase].yaw;
    latticeState.spinA = latticeState.spinB = kPoses[phase].spin;
    tunnelState.angle = kPoses[phase].tunnelAngle;
    frameSeconds = kPoses[phase].frameSeconds;
    std::memcpy(spriteState.particles, savedField, sizeof spriteState.particles);
}

std::vector<unsigned char> ReadRgba(int width, int height) {
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The frame with both routines drawn live, as the timeline drew it before
// there were kept layers.
std::vector<unsigned char> DrawLiveFrame(int phase, int width, int height) {
    SetPose(phase);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    BeginVisibleBand();
    kPhaseRoutines[phase].first();
    kPhaseRoutines[phase].second();
    DrawTunnelBackdrop();
    EndVisibleBand();
    DrawLetterboxBars();
    return ReadRgba(width, height);
}

std::vector<unsigned char> DrawTimelineFrame(int phase, int width, int height) {
    SetPose(phase);
    DrawShowFrame(phase);
    return ReadRgba(width, height);
}

// The layer alone over the moving routine, without the tunnel (which
// saturates alpha all over the band): made and added as the timeline does,
// or the routines drawn live.
const StillRoutines kStillOfPhase[kShowPhaseCount] = {
    {0, 1, {DrawCollageOverlayA, nullptr}},          {0, 1, {DrawCollageOverlayA, nullptr}},
    {2, 2, {DrawTitleOverlay, DrawCollageOverlayB}}, {1, 1, {DrawCollageOverlayB, nullptr}},
    {1, 1, {DrawCollageOverlayB, nullptr}},
};

std::vector<unsigned char> DrawLayerAlone(int phase, bool kept, int width, int height) {
    SetPose(phase);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    BeginVisibleBand();
    const bool moving = kPhaseRoutines[phase].first != DrawTitleOverlay;
    if (kept) {
        MakeKeptLayerIfStale(kStillOfPhase[phase]);
        if (moving) kPhaseRoutines[phase].first();
        AddStillLight(kStillOfPhase[phase]);
    } else {
        kPhaseRoutines[phase].first();
        kPhaseRoutines[phase].second();
    }
    EndVisibleBand();
    return ReadRgba(width, height);
}

// How far a byte of a kept layer's frame may be from the live one on the
// renderer of the current context.
int AllowedDifference() {
    const char* renderer = (const char*)glGetString(GL_RENDERER);
    return renderer && std::strstr(renderer, "softpipe") ? 3 : 0;
}

// The bytes that differ by more than the renderer allows.
size_t DifferingBytes(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    if (a.size() != b.size()) return std::max(a.size(), b.size());
    const int allowed = AllowedDifference();
    size_t count = 0;
    for (size_t i = 0; i < a.size(); ++i) count += std::abs(int(a[i]) - int(b[i])) > allowed;
    return count;
}

int LargestDifference(const std::vector<unsigned char>& a, const std::vector<unsigned char>& b) {
    int largest = 0;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        largest = std::max(largest, std::abs(int(a[i]) - int(b[i])));
    return largest;
}

// The texture bound now holds 8 bits in each of red, green, blue and alpha.
void ExpectEightBitsPerChannel(int phase) {
    GLint format = 0, bits[4] = {};
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_INTERNAL_FORMAT, &format);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_RED_SIZE, &bits[0]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_GREEN_SIZE, &bits[1]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_BLUE_SIZE, &bits[2]);
    glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_ALPHA_SIZE, &bits[3]);
    EXPECT_EQ(format, GL_RGBA8) << "phase " << phase + 1 << ": the layer's texture is not a sized RGBA8 one";
    for (int channel = 0; channel < 4; ++channel) {
        EXPECT_EQ(bits[channel], 8) << "phase " << phase + 1 << ", channel " << channel;
    }
}

// Every phase, twice over, in the current context at width x height: the
// timeline's frame (from the kept layer) equals the live one.
void ExpectLayersMatchLivePasses(int width, int height, const char* when) {
    SCOPED_TRACE(testing::Message() << when << ", " << width << "x" << height);
    std::vector<unsigned char> live[kShowPhaseCount];
    for (int phase = 0; phase < kShowPhaseCount; ++phase) live[phase] = DrawLiveFrame(phase, width, height);
    for (int round = 0; round < 2; ++round) {
        for (int phase = 0; phase < kShowPhaseCount; ++phase) {
            const std::vector<unsigned char> kept = DrawTimelineFrame(phase, width, height);
            EXPECT_TRUE(KeptLayerAdded()) << "phase " << phase + 1 << " drew its passes";
            EXPECT_EQ(DifferingBytes(kept, live[phase]), 0u)
                << "phase " << phase + 1 << ", round " << round + 1 << ": the largest difference is "
                << LargestDifference(kept, live[phase]) << " of 255";
        }
    }
    for (int phase = 0; phase < kShowPhaseCount; ++phase) {
        const std::vector<unsigned char> alone = DrawLayerAlone(phase, false, width, height);
        const std::vector<unsigned char> kept = DrawLayerAlone(phase, true, width, height);
        EXPECT_EQ(DifferingBytes(kept, alone), 0u)
            << "phase " << phase + 1 << ", the layer alone: the largest difference is "
            << LargestDifference(kept, alone) << " of 255";
        ExpectEightBitsPerChannel(phase);  // AddStillLight leaves the layer's texture bound
    }
}

// A platform may hold textures of its own in a new context (the emulated
// display mode's picture): these stand for them.
constexpr int kForeignTextureCount = 16;
GLuint foreignTextures[kForeignTextureCount];

void MakeForeignTextures() {
    const unsigned char grey[3] = {90, 90, 90};
    glGenTextures(kForeignTextureCount, foreignTextures);
    for (GLuint name : foreignTextures) {
        glBindTexture(GL_TEXTURE_2D, name);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB, 1, 1, 0, GL_RGB, GL_UNSIGNED_BYTE, grey);
    }
}

void ExpectForeignTexturesUntouched() {
    for (GLuint name : foreignTextures) {
        glBindTexture(GL_TEXTURE_2D, name);
        GLint width = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, &width);
        EXPECT_EQ(width, 1) << "texture " << name << " of the new context was written";
    }
}

void StartShow(int width, int height, bool withForeignTextures = false) {
    ASSERT_TRUE(OpenShowContext(width, height)) << "no offscreen GL context";
    if (withForeignTextures) MakeForeignTextures();
    DoubleSetClock(0);
    InitScene();
    // A field of its own, the same for every drawing.
    std::srand(7);
    SeedSpriteField();
    std::memcpy(savedField, spriteState.particles, sizeof savedField);
}

class KeptLayers : public testing::Test {
protected:
    void SetUp() override {
        DoubleReset();
        ResetScene();
    }
    void TearDown() override {
        ResetScene();
        CloseOffscreenGL();
    }
};

// The show's first window. The run on softpipe takes this one alone: there
// a frame costs some ten times what it does on llvmpipe.
TEST_F(KeptLayers, MatchTheLivePassesInTheFirstWindow) {
    StartShow(640, 480);
    if (HasFatalFailure()) return;
    // The run that is meant for another renderer tests that one.
    if (const char* expected = std::getenv("AMBRELUNE_EXPECT_RENDERER")) {
        const char* renderer = (const char*)glGetString(GL_RENDERER);
        ASSERT_TRUE(renderer && std::strstr(renderer, expected))
            << "the renderer is " << (renderer ? renderer : "?");
    }
    ExpectLayersMatchLivePasses(640, 480, "the first window");
}

TEST_F(KeptLayers, MatchTheLivePassesAcrossResizesAndANewContext) {
    StartShow(800, 600);
    if (HasFatalFailure()) return;
    ExpectLayersMatchLivePasses(800, 600, "first context");

    // The window changes its size (WM_SIZE) to wider than the collages
    // cover (aspect 2: nothing is drawn at the sides, alpha included), then
    // back: each size makes the layers again.
    ResizeScene(800, 400);
    ExpectLayersMatchLivePasses(800, 400, "resized");
    ResizeScene(800, 600);
    ExpectLayersMatchLivePasses(800, 600, "resized back");

    // F1: the context goes, a new one comes with a new start-up; texture
    // names of the old one mean nothing in it, or something else.
    CloseOffscreenGL();
    StartShow(800, 600, true);
    if (HasFatalFailure()) return;
    ExpectLayersMatchLivePasses(800, 600, "after F1");
    ExpectForeignTexturesUntouched();
    CloseOffscreenGL();
    StartShow(640, 480);
    if (HasFatalFailure()) return;
    ExpectLayersMatchLivePasses(640, 480, "after F1 at the other size");
}

// The show's frames as RenderFrame draws them after a start-up, while the
// warm-up takes its steps (the first frames with the layers held while the
// first layer's storage and copy are prepared, then the later phases into
// one pixel and their layers prepared and made), are the frames of the
// moment drawn plainly: no step leaves anything behind.
TEST_F(KeptLayers, TheWarmUpChangesNoFrame) {
    StartShow(640, 480);
    if (HasFatalFailure()) return;
    // A fixed moment of phase 1, and no frame time: nothing but the tunnel moves.
    DoubleSetClock(1000);
    lastFrameMs = 1000;
    frameSeconds = 0.0f;
    for (int frame = 0; frame < 20; ++frame) {
        const float angle = tunnelState.angle;
        RenderFrame();
        const std::vector<unsigned char> rendered = ReadRgba(640, 480);
        const float angleAfter = tunnelState.angle;
        tunnelState.angle = angle;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glLoadIdentity();
        DrawShowMoment(1000);
        EXPECT_EQ(DifferingBytes(rendered, ReadRgba(640, 480)), 0u) << "frame " << frame + 1;
        EXPECT_EQ(tunnelState.angle, angleAfter) << "frame " << frame + 1 << ": the warm-up moved the tunnel";
    }
}

TEST_F(KeptLayers, WithoutALayerTheTimelineDrawsThePasses) {
    StartShow(640, 480);
    if (HasFatalFailure()) return;
    RefuseKeptLayers(true);
    for (int phase = 0; phase < kShowPhaseCount; ++phase) {
        const std::vector<unsigned char> drawn = DrawTimelineFrame(phase, 640, 480);
        EXPECT_FALSE(KeptLayerAdded()) << "phase " << phase + 1;
        EXPECT_EQ(DifferingBytes(drawn, DrawLiveFrame(phase, 640, 480)), 0u) << "phase " << phase + 1;
    }
}

}  // namespace
