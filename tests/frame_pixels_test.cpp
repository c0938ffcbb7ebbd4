// Holds every pixel of the show's frames: each phase (the lattice at three
// yaws) and the tunnel and bars alone, drawn at fixed moments with the
// show's own pictures through the director's own start-up and frame, at
// both window sizes, read back whole (RGBA) and compared by hash with
// frames that the unoptimised drawing code made. Any change to a pixel, a
// colour, a coordinate or a state left behind fails it.
//
// The references come from Mesa's llvmpipe on the development machine, which
// is also where CI runs. llvmpipe's results can depend on the CPU features it
// compiles its shaders for (and on the Mesa version), so on another machine
// the hashes may differ although nothing drawn has changed; the failure
// message then names the phase and the hash it got.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "platform/double/recording_double.h"
#include "scene/cube_lattice.h"
#include "scene/director.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/tunnel.h"
#include "platform/egl/offscreen_gl.h"
#include "tests/support/render_setup.h"

namespace {

constexpr int kTunnelAlone = -1;
constexpr int kLatticeAlone = -2;

// One frame to hold. phase: 0-based, or the tunnel and bars alone, or the
// lattice and bars alone (in the show the lattice saturates much of the band
// to white, which would hide a change to it). The
// angles and the frame time are set just before the frame, so the frame
// does not depend on the speed of the machine; the sprites move on from
// frame to frame by frameSeconds as in the show.
struct HeldFrame {
    const char* name;
    int phase;
    uint32_t msIntoPhase;
    float yaw, spin;    // degrees; spin is each of the lattice's two spin angles
    float tunnelAngle;  // degrees
    float frameSeconds;
};
const HeldFrame kHeldFrames[] = {
    {"tunnel_bars", kTunnelAlone, 0, 0.0f, 0.0f, 0.0f, 0.0f},
    {"tunnel_bars_turned", kTunnelAlone, 0, 0.0f, 0.0f, 137.5f, 0.0f},
    {"phase1_start", 0, 0, 0.0f, 0.0f, 0.0f, 0.0f},
    {"phase1", 0, 4000, 0.0f, 0.0f, 41.5f, 0.08f},
    {"phase2_yaw0", 1, 100, 0.0f, 0.0f, 60.0f, 0.0f},
    {"phase2_yaw40", 1, 4000, 40.0f, 80.0f, 75.5f, 0.09f},
    {"phase2_yaw80", 1, 7900, 80.0f, 160.0f, 90.0f, 0.11f},
    {"phase3", 2, 4000, 0.0f, 0.0f, 200.0f, 0.06f},
    {"phase4_yaw0", 3, 100, 0.0f, 300.0f, 310.5f, 0.12f},
    {"phase4_yaw40", 3, 4000, 40.0f, 20.0f, 333.0f, 0.05f},
    {"phase4_yaw80", 3, 7900, 80.0f, 245.0f, 400.0f, 0.10f},
    {"phase5", 4, 5000, 0.0f, 0.0f, 512.5f, 0.07f},
    {"phase5_end", 4, 10999, 0.0f, 0.0f, 700.0f, 0.15f},
    {"lattice_yaw20", kLatticeAlone, 0, 20.0f, 10.0f, 0.0f, 0.1f},
    {"lattice_yaw40", kLatticeAlone, 0, 40.0f, 95.0f, 0.0f, 0.1f},
    {"lattice_yaw80", kLatticeAlone, 0, 80.0f, 170.0f, 0.0f, 0.1f},
};

// Hashes of whole frames made by the code before any speed-up, in the order
// of kHeldFrames, for each window size.
struct SizeReferences {
    int width, height;
    uint64_t hashes[sizeof kHeldFrames / sizeof kHeldFrames[0]];
};
// clang-format off
const SizeReferences kReferences[] = {
    {640, 480, {
        0xf139761c0c2aba88ull, 0xa4de47d719609034ull, 0xa4e8b430a6ddcd99ull, 0x3e930b363e0dcb71ull,
        0xf9b0c6542f80df25ull, 0x7ac340f1b80ae7bdull, 0x0a17e7c5d9d4dcc7ull, 0xe400756745bb4a31ull,
        0xf9b0c6542f80df25ull, 0x6244fc36c0d9fdfdull, 0x32ef1a8d30998768ull, 0xb76cb4ded947ffdbull,
        0x18e238712579fa10ull, 0xc330de4487747310ull, 0x755a390987b2ab83ull, 0x933cf249ad658cb7ull,
    }},
    {800, 600, {
        0x2aee76047aa1d334ull, 0x5870c77642657470ull, 0x875b997afc817077ull, 0x8c3c5df04d0fd45cull,
        0xaa40ff8d395cf225ull, 0xc6cf9fd0a00a2936ull, 0x0768f994eee68e4cull, 0xa7f78c7edd87f21bull,
        0xaa40ff8d395cf225ull, 0x04439b095c5cec14ull, 0xc0305e84afa76699ull, 0x517461dbeb7208f1ull,
        0xe6746a333ba05c6bull, 0x19bcf283ae200795ull, 0xc050643e648e732cull, 0x50ca317e9f1aec85ull,
    }},
};
// clang-format on

// FNV-1a, 64 bits.
uint64_t HashBytes(const std::vector<unsigned char>& bytes) {
    uint64_t hash = 0xcbf29ce484222325ull;
    for (unsigned char byte : bytes) {
        hash ^= byte;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::vector<unsigned char> ReadRgba(int width, int height) {
    std::vector<unsigned char> rgba(size_t(width) * height * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    return rgba;
}

// The tunnel and the bars as every frame draws them, without a phase.
void DrawTunnelAlone() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    BeginVisibleBand();
    DrawTunnelBackdrop();
    EndVisibleBand();
    DrawLetterboxBars();
}

// The lattice and the bars, drawn with the state the tunnel leaves for them.
void DrawLatticeAlone() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    BeginVisibleBand();
    DrawCubeLattice();
    EndVisibleBand();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    DrawLetterboxBars();
}

// Draws the held frames in order on one context of the given size, through
// the show's own start-up and RenderFrame, and returns their hashes.
std::vector<uint64_t> DrawHeldFrames(int width, int height) {
    std::vector<uint64_t> hashes;
    DoubleReset();
    ResetDirector();
    ResetSpriteField();
    ResetCubeLattice();
    ResetTunnel();
    ResetOverlays();
    ResetSceneTextures();
    if (!OpenShowContext(width, height)) return hashes;
    // The first start-up places the sprites from the unseeded generator.
    std::srand(1);
    DoubleSetClock(0);
    InitScene();
    for (const HeldFrame& held : kHeldFrames) {
        latticeYaw = held.yaw;
        latticeSpinA = latticeSpinB = held.spin;
        tunnelAngle = held.tunnelAngle;
        frameSeconds = held.frameSeconds;
        if (held.phase == kTunnelAlone) {
            DrawTunnelAlone();
        } else if (held.phase == kLatticeAlone) {
            DrawLatticeAlone();
        } else {
            const uint32_t showMs = ScenePhaseStartMs(held.phase) + held.msIntoPhase;
            DoubleSetClock(demoStartMs + showMs);
            RenderFrame();
        }
        hashes.push_back(HashBytes(ReadRgba(width, height)));
    }
    ResetTunnel();
    CloseOffscreenGL();
    return hashes;
}

TEST(FramePixels, EveryHeldFrameMatchesItsReference) {
    constexpr size_t kFrameCount = sizeof kHeldFrames / sizeof kHeldFrames[0];
    for (const SizeReferences& size : kReferences) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const std::vector<uint64_t> hashes = DrawHeldFrames(size.width, size.height);
        ASSERT_EQ(hashes.size(), kFrameCount) << "no offscreen GL context";
        std::string table;
        for (size_t i = 0; i < kFrameCount; ++i) {
            char line[64];
            std::snprintf(line, sizeof line, "0x%016llxull, ", (unsigned long long)hashes[i]);
            table += line;
            EXPECT_EQ(hashes[i], size.hashes[i]) << kHeldFrames[i].name << " changed";
        }
        // What the table would hold for this machine, should the drawing be
        // changed on purpose.
        if (HasFailure()) std::printf("%dx%d: %s\n", size.width, size.height, table.c_str());
    }
}

// Two runs of the same frames give the same pixels: the held frames depend
// on nothing but what the table sets (no clock, no leftover state).
TEST(FramePixels, HeldFramesAreDeterministic) { EXPECT_EQ(DrawHeldFrames(640, 480), DrawHeldFrames(640, 480)); }

}  // namespace
