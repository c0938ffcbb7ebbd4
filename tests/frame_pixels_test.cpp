// Holds every pixel of the show's frames: each phase (the lattice at three
// yaws) and the tunnel and bars alone, drawn at fixed moments with the
// show's own pictures through the director's own start-up and frame, at
// both window sizes, read back whole (RGBA).
//
// On the renderer that made the references (the renderer and version
// strings of the table below: Mesa's llvmpipe on the development machine,
// where CI runs too) every frame is held byte for byte, by hash, to frames
// that the unoptimised drawing code made: any change to a pixel, a colour, a
// coordinate or a state left behind fails it. llvmpipe's results depend on
// its version and on the CPU features it compiles its shaders for, so on any
// other renderer the frames are held to the same references kept as
// pictures, within a bound measured against another Mesa driver (softpipe).
// The pictures (tests/references/frames/) are the referenced frames shrunk
// to a quarter of their width and height, each pixel the mean of a 4 x 4
// block: half a megabyte for all of them, where the frames themselves would
// take eleven times that; a lost, moved or recoloured effect still shows in
// them many times over the bound. Either way a frame that fails is written
// out with the reference and their difference, as PNG pictures named in the
// failure (the reference and the difference in 4 x 4 blocks).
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
#include "scene/scene_reset.h"
#include "platform/egl/offscreen_gl.h"
#include "tests/support/frame_pictures.h"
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
// of kHeldFrames, for each window size, on the renderer that made them.
constexpr size_t kFrameCount = sizeof kHeldFrames / sizeof kHeldFrames[0];
struct SizeReferences {
    int width, height;
    uint64_t hashes[kFrameCount];
};
struct RendererReferences {
    const char* renderer;  // GL_RENDERER
    const char* version;   // GL_VERSION
    SizeReferences sizes[2];
};
// clang-format off
const RendererReferences kReferences = {
    "llvmpipe (LLVM 15.0.6, 256 bits)", "4.5 (Compatibility Profile) Mesa 22.3.6", {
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
}};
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

// What one size's run gave: the frames, and the renderer that drew them.
struct DrawnFrames {
    std::vector<RgbaFrame> frames;
    std::string renderer, version;
};

// Draws the held frames in order on one context of the given size, through
// the show's own start-up and RenderFrame.
DrawnFrames DrawHeldFrames(int width, int height) {
    DrawnFrames drawn;
    DoubleReset();
    ResetScene();
    if (!OpenShowContext(width, height)) return drawn;
    drawn.renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    drawn.version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    // The first start-up places the sprites from the unseeded generator.
    std::srand(1);
    DoubleSetClock(0);
    InitScene();
    for (const HeldFrame& held : kHeldFrames) {
        latticeState.yaw = held.yaw;
        latticeState.spinA = latticeState.spinB = held.spin;
        tunnelState.angle = held.tunnelAngle;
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
        drawn.frames.push_back({width, height, ReadRgba(width, height)});
    }
    ResetScene();
    CloseOffscreenGL();
    return drawn;
}

// A held frame's stored picture: the frame the reference hash stands for,
// shrunk by kPictureShrink.
constexpr int kPictureShrink = 4;
std::string StoredPicturePath(const char* name, int width, int height) {
    return std::string(FRAME_REFERENCE_DIR) + "/" + name + "_" + std::to_string(width) + "x" +
           std::to_string(height) + ".png";
}

// Writes the frame got, its reference (when there is one) and their
// difference, and names them for the failure message. The reference and
// the difference come in blocks, as the stored picture has them.
std::string WriteMismatch(const char* name, const RgbaFrame& got, const RgbaFrame& storedPicture) {
    const char* folder = std::getenv("AMBRELUNE_PIXEL_MISMATCHES");
    const std::string stem = std::string(folder && *folder ? folder : PIXEL_MISMATCH_DIR) + "/" + name + "_" +
                             std::to_string(got.width) + "x" + std::to_string(got.height);
    std::string written = "\n  got:        " + stem + "_got.png";
    if (!WriteFramePng(got, stem + "_got.png")) written += " (could not be written)";
    const RgbaFrame shrunk = ShrinkFrame(got, kPictureShrink);
    if (storedPicture.width == shrunk.width && storedPicture.height == shrunk.height) {
        WriteFramePng(GrowFrame(storedPicture, kPictureShrink), stem + "_reference.png");
        WriteFramePng(GrowFrame(FrameDifference(shrunk, storedPicture), kPictureShrink), stem + "_difference.png");
        written += "\n  reference:  " + stem + "_reference.png" + "\n  difference: " + stem + "_difference.png";
    } else {
        written += "\n  (no stored picture of this size to compare with)";
    }
    return written;
}

// Another renderer's frame is held to the stored picture within these.
// Measured (AMBRELUNE_PIXEL_DISTANCES=1): Mesa's softpipe, the frames' means
// at most 0.21 levels from llvmpipe's and no value more than 24 apart; the
// two nearest different held frames (phase 1 at its start and 4 s in, the
// sprites moved on) 4.8 levels and 6.5 %.
constexpr double kMaxMeanDifference = 0.6;  // levels
constexpr double kMaxFarShare = 0.001;      // of the channel values

TEST(FramePixels, EveryHeldFrameMatchesItsReference) {
    for (const SizeReferences& size : kReferences.sizes) {
        SCOPED_TRACE(testing::Message() << size.width << "x" << size.height);
        const DrawnFrames drawn = DrawHeldFrames(size.width, size.height);
        ASSERT_EQ(drawn.frames.size(), kFrameCount) << "no offscreen GL context";
        const bool exact = drawn.renderer == kReferences.renderer && drawn.version == kReferences.version;
        if (!exact && &size == &kReferences.sizes[0]) {
            std::printf(
                "%s, %s: not the references' renderer; frames held to the stored pictures within "
                "a mean difference of %.1f levels and %.1f%% of values more than %d apart\n",
                drawn.renderer.c_str(), drawn.version.c_str(), kMaxMeanDifference, 100.0 * kMaxFarShare,
                kFarLevels);
        }
        std::string table;
        for (size_t i = 0; i < kFrameCount; ++i) {
            const RgbaFrame& got = drawn.frames[i];
            const uint64_t hash = HashBytes(got.rgba);
            char line[64];
            std::snprintf(line, sizeof line, "0x%016llxull, ", (unsigned long long)hash);
            table += line;
            RgbaFrame stored;
            ReadFramePng(StoredPicturePath(kHeldFrames[i].name, size.width, size.height), &stored);
            const RgbaFrame shrunk = ShrinkFrame(got, kPictureShrink);
            if (exact) {
                if (hash != size.hashes[i]) {
                    ADD_FAILURE() << kHeldFrames[i].name << " changed"
                                  << WriteMismatch(kHeldFrames[i].name, got, stored);
                } else {
                    // The stored picture is this very frame's, shrunk: the
                    // two cannot drift apart.
                    EXPECT_TRUE(shrunk.rgba == stored.rgba)
                        << "the stored picture of " << kHeldFrames[i].name << " is not the referenced frame's";
                }
                continue;
            }
            ASSERT_FALSE(stored.rgba.empty()) << "no stored picture for " << kHeldFrames[i].name;
            const FrameDistance distance = MeasureFrameDistance(shrunk, stored);
            // For measuring the bound on a new renderer.
            if (std::getenv("AMBRELUNE_PIXEL_DISTANCES")) {
                std::printf("%-20s %dx%d: mean %.3f, far %.4f%%, largest %d\n", kHeldFrames[i].name, size.width,
                            size.height, distance.meanDifference, 100.0 * distance.farShare,
                            distance.largestDifference);
            }
            if (distance.meanDifference > kMaxMeanDifference || distance.farShare > kMaxFarShare) {
                ADD_FAILURE() << kHeldFrames[i].name << " is too far from its reference: mean difference "
                              << distance.meanDifference << " levels, " << 100.0 * distance.farShare
                              << "% of values more than " << kFarLevels << " apart, the largest "
                              << distance.largestDifference << WriteMismatch(kHeldFrames[i].name, got, stored);
            }
        }
        // What the table would hold for this renderer, should the drawing be
        // changed on purpose (AMBRELUNE_WRITE_FRAME_REFERENCES=1 then writes
        // the stored pictures anew).
        if (HasFailure()) {
            std::printf("%s, %s, %dx%d: %s\n", drawn.renderer.c_str(), drawn.version.c_str(), size.width,
                        size.height, table.c_str());
        }
        if (exact && std::getenv("AMBRELUNE_WRITE_FRAME_REFERENCES")) {
            for (size_t i = 0; i < kFrameCount; ++i) {
                EXPECT_TRUE(WriteFramePng(ShrinkFrame(drawn.frames[i], kPictureShrink),
                                          StoredPicturePath(kHeldFrames[i].name, size.width, size.height), false));
            }
        }
    }
}

// Two runs of the same frames give the same pixels: the held frames depend
// on nothing but what the table sets (no clock, no leftover state).
TEST(FramePixels, HeldFramesAreDeterministic) {
    const DrawnFrames first = DrawHeldFrames(640, 480), second = DrawHeldFrames(640, 480);
    ASSERT_EQ(first.frames.size(), second.frames.size());
    for (size_t i = 0; i < first.frames.size(); ++i) {
        EXPECT_TRUE(first.frames[i].rgba == second.frames[i].rgba) << kHeldFrames[i].name;
    }
}

}  // namespace
