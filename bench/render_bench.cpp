// Frame times of the show's phases, drawn offscreen with the show's own
// routines and its embedded pictures: median and spread per case, against a
// clear-only floor, at the show's two window sizes and at 64x48 (where fill
// costs next to nothing, leaving vertex submission). Also the start-up
// (InitScene on a fresh context, the textures included).
// A benchmark, not a test: it reports figures and fails on none.
//
//   render_bench [--frames N] [--snapshots DIR]
//
// --snapshots DIR writes one frame of each phase, and the tunnel and bars
// alone, at 800x600 as PPM files instead of timing anything.
#include <GL/gl.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

#include "scene/cube_lattice.h"
#include "scene/director.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/tunnel.h"
#include "scene/scene_reset.h"
#include "platform/egl/offscreen_gl.h"
#include "tests/support/render_setup.h"

namespace {

using Clock = std::chrono::steady_clock;

double MsSince(Clock::time_point start) {
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

constexpr int kStartUpRuns = 5;
constexpr int kClearOnly = -1;
constexpr int kTunnelAndBars = -2;
constexpr float kFreeYaw = -1.0f;

// phase: 0-based index into the timeline, or one of the two baselines.
// yaw: degrees the lattice is held at for every frame, or free.
struct BenchCase {
    const char* name;
    int phase;
    float yaw;
};
const BenchCase kCases[] = {
    {"clear_only", kClearOnly, kFreeYaw},
    {"tunnel_bars", kTunnelAndBars, kFreeYaw},
    {"phase1", 0, kFreeYaw},
    {"phase2_yaw0", 1, 0.0f},
    {"phase2_yaw40", 1, 40.0f},
    {"phase2_yaw80", 1, 80.0f},
    {"phase3", 2, kFreeYaw},
    {"phase4_yaw0", 3, 0.0f},
    {"phase4_yaw40", 3, 40.0f},
    {"phase4_yaw80", 3, 80.0f},
    {"phase5", 4, kFreeYaw},
};
constexpr int kCaseCount = sizeof kCases / sizeof kCases[0];

struct Size {
    int width, height;
};
const Size kSizes[] = {{640, 480}, {800, 600}, {64, 48}};
constexpr int kSizeCount = sizeof kSizes / sizeof kSizes[0];

struct Figures {
    double medianMs, p10Ms, p90Ms;
    double cpuMedianMs, cpuP90Ms;  // CPU time of the whole process (the renderer's threads too)
};

double Percentile(std::vector<double>& samples, double fraction) {
    const size_t index = size_t(fraction * (samples.size() - 1) + 0.5);
    std::nth_element(samples.begin(), samples.begin() + index, samples.end());
    return samples[index];
}

// The frame a case stands for, drawn as the director's frame draws it.
void DrawCaseFrame(const BenchCase& c) {
    if (c.phase >= 0) {
        DrawShowFrame(c.phase);
        return;
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    if (c.phase == kTunnelAndBars) {
        BeginVisibleBand();
        DrawTunnelBackdrop();
        EndVisibleBand();
        DrawLetterboxBars();
    }
}

// CPU milliseconds used by the process so far, by all its threads. Unlike
// the wall clock it hardly counts what other programs on the machine take.
double ProcessCpuMs() {
    timespec now;
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return now.tv_sec * 1e3 + now.tv_nsec * 1e-6;
}

void DrawTimedFrame(const BenchCase& c, double* ms, double* cpuMs) {
    if (c.yaw != kFreeYaw) latticeState.yaw = c.yaw;
    const double cpuStart = ProcessCpuMs();
    const Clock::time_point start = Clock::now();
    DrawCaseFrame(c);
    glFinish();
    *ms = MsSince(start);
    *cpuMs = ProcessCpuMs() - cpuStart;
    // Motion follows the measured frame time, as in the show.
    frameSeconds = float(*ms * 0.001);
}

// The cases take turns frame by frame, so that a change in the machine's
// load (it is shared) weighs on every case alike rather than on whichever
// ran at the time.
void TimeCases(int frames, std::vector<double> (&samples)[kCaseCount], Figures (&figures)[kCaseCount]) {
    const int kWarmUpRounds = 3;
    static std::vector<double> cpuSamples[kCaseCount];
    for (std::vector<double>& list : samples) list.clear();
    for (std::vector<double>& list : cpuSamples) {
        list.clear();
        list.reserve(frames);
    }
    double ms = 0.0, cpuMs = 0.0;
    for (int round = 0; round < kWarmUpRounds + frames; ++round) {
        for (int c = 0; c < kCaseCount; ++c) {
            DrawTimedFrame(kCases[c], &ms, &cpuMs);
            if (round >= kWarmUpRounds) {
                samples[c].push_back(ms);
                cpuSamples[c].push_back(cpuMs);
            }
        }
    }
    for (int c = 0; c < kCaseCount; ++c) {
        figures[c].cpuMedianMs = Percentile(cpuSamples[c], 0.50);
        figures[c].cpuP90Ms = Percentile(cpuSamples[c], 0.90);
        figures[c].p10Ms = Percentile(samples[c], 0.10);
        figures[c].medianMs = Percentile(samples[c], 0.50);
        figures[c].p90Ms = Percentile(samples[c], 0.90);
    }
}

// The show's start-up on a fresh context, as InitScene runs it (the
// platform is the recording double: no sound, a clock that stands still).
// glFinish makes the texture uploads count.
double TimeStartUp() {
    if (sceneTextures[0]) glDeleteTextures(kSceneTextureCount, sceneTextures);
    ResetScene();
    frameSeconds = 0.0f;
    std::srand(1);
    const Clock::time_point start = Clock::now();
    InitScene();
    glFinish();
    return MsSince(start);
}

int WriteSnapshots(const char* folder) {
    const int width = 800, height = 600;
    if (!OpenShowContext(width, height)) {
        std::fprintf(stderr, "no offscreen GL context\n");
        return 1;
    }
    std::printf("renderer: %s\n", DescribeOffscreenGL().c_str());
    TimeStartUp();
    // Each phase as it looks halfway through: the lattice has turned 5 and
    // spun 20 degrees per second of its own time; the tunnel sits at some turn.
    struct Pose {
        float yaw, spin;
    };
    const Pose lattice[kShowPhaseCount] = {{0, 0}, {20, 40}, {0, 0}, {60, 120}, {0, 0}};
    for (int phase = 0; phase < kShowPhaseCount; ++phase) {
        latticeState.yaw = lattice[phase].yaw;
        latticeState.spinA = latticeState.spinB = lattice[phase].spin / 2;
        tunnelState.angle = 100.0f + 40.0f * phase;
        frameSeconds = 0.0f;
        DrawShowFrame(phase);
        glFinish();
        const std::string path = std::string(folder) + "/" + ShowPhaseName(phase) + ".ppm";
        if (!WritePpm(ReadFrame(width, height), path)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            return 1;
        }
        std::printf("wrote %s\n", path.c_str());
    }
    // The backdrop alone, to see the tunnel's two colours.
    DrawCaseFrame(BenchCase{"tunnel_bars", kTunnelAndBars, kFreeYaw});
    glFinish();
    const std::string path = std::string(folder) + "/tunnel_bars.ppm";
    if (!WritePpm(ReadFrame(width, height), path)) {
        std::fprintf(stderr, "cannot write %s\n", path.c_str());
        return 1;
    }
    std::printf("wrote %s\n", path.c_str());
    ResetScene();
    CloseOffscreenGL();
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 300;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--snapshots") && i + 1 < argc) {
            return WriteSnapshots(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: %s [--frames N] [--snapshots DIR]\n", argv[0]);
            return 2;
        }
    }

    // Figures per size and case, for the summary at the end; the sample
    // lists are sized once, before any frame.
    static Figures figures[kSizeCount][kCaseCount];
    static std::vector<double> samples[kCaseCount];
    for (std::vector<double>& list : samples) list.reserve(std::max(frames, kStartUpRuns));
    bool described = false;

    for (int s = 0; s < kSizeCount; ++s) {
        const Size size = kSizes[s];
        if (!OpenShowContext(size.width, size.height)) {
            std::fprintf(stderr, "no offscreen GL context\n");
            return 1;
        }
        if (!described) {
            std::printf("renderer: %s\n", DescribeOffscreenGL().c_str());
            described = true;
        }
        // The first start-up of the process, then a few more on the same
        // context, as after F1.
        const double firstStartUpMs = TimeStartUp();
        std::vector<double>& startUps = samples[0];
        startUps.clear();
        for (int run = 0; run < kStartUpRuns; ++run) startUps.push_back(TimeStartUp());
        const double startUpMs = Percentile(startUps, 0.5), startUpP90Ms = Percentile(startUps, 0.9);
        std::printf("\n%dx%d, %d frames per case; start-up (InitScene) %.1f ms\n", size.width, size.height, frames,
                    startUpMs);
        TimeCases(frames, samples, figures[s]);
        std::printf("%-14s %10s %10s %10s %10s\n", "case", "median_ms", "p10_ms", "p90_ms", "x_floor");
        for (int c = 0; c < kCaseCount; ++c) {
            const Figures& f = figures[s][c];
            std::printf("%-14s %10.2f %10.2f %10.2f %10.1f\n", kCases[c].name, f.medianMs, f.p10Ms, f.p90Ms,
                        f.medianMs / figures[s][0].medianMs);
        }
        std::printf("bench startup_first %dx%d ms=%.2f\n", size.width, size.height, firstStartUpMs);
        std::printf("bench startup %dx%d median_ms=%.2f p90_ms=%.2f\n", size.width, size.height, startUpMs,
                    startUpP90Ms);
        for (int c = 0; c < kCaseCount; ++c) {
            std::printf("bench %s %dx%d median_ms=%.2f p90_ms=%.2f cpu_median_ms=%.2f cpu_p90_ms=%.2f\n",
                        kCases[c].name, size.width, size.height, figures[s][c].medianMs, figures[s][c].p90Ms,
                        figures[s][c].cpuMedianMs, figures[s][c].cpuP90Ms);
        }
        std::fflush(stdout);
        ResetScene();
        CloseOffscreenGL();
    }

    // At 64x48 almost no pixels are filled: what is left is the cost of
    // sending the vertices and state calls. The rest of 800x600 is fill.
    std::printf("\nwhere the time goes (median ms): 64x48 is vertex submission, the rest of 800x600 is fill\n");
    std::printf("%-14s %10s %10s %12s\n", "case", "64x48", "800x600", "submission");
    for (int c = 0; c < kCaseCount; ++c) {
        const double small = figures[2][c].medianMs, large = figures[1][c].medianMs;
        std::printf("%-14s %10.2f %10.2f %11.0f%%\n", kCases[c].name, small, large, 100.0 * small / large);
    }
    return 0;
}
