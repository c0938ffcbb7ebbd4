// The capture's virtual clock drives the show's own director: frame n
// samples the show at floor(n * 1000 / fps) ms, the frame clock hands the
// next frame the duration of this one, and the capture stops one frame
// before the director would end the process.
#include <gtest/gtest.h>

#include <string>

#include "capture/show_frames.h"
#include "capture/virtual_clock.h"
#include "scene/director.h"

namespace {

TEST(VirtualClock, LastFrameIsTheLastBeforeTheEndOfTheShow) {
    // Rates that divide 1000 and rates that do not.
    for (int fps : {1, 7, 10, 24, 30, 60, 144, 240}) {
        SCOPED_TRACE("fps " + std::to_string(fps));
        const uint32_t count = VirtualFrameCount(fps);
        EXPECT_EQ(count, uint32_t(43 * fps));
        EXPECT_LT(VirtualFrameMs(count - 1, fps), kShowLengthMs);
        EXPECT_GE(VirtualFrameMs(count, fps), kShowLengthMs);
    }
}

TEST(VirtualClock, ShowRunsAtTheCapturesRateThroughTheDirector) {
    // 7 fps: frame periods of 142 and 143 ms, so the rounding shows.
    const int fps = 7;
    std::string why;
    ASSERT_TRUE(OpenCaptureScene(32, 24, &why)) << why;
    EXPECT_EQ(demoStartMs, lastFrameMs);
    EXPECT_EQ(frameSeconds, 0.0f);
    const uint32_t count = VirtualFrameCount(fps);
    for (uint32_t n = 0; n < count; ++n) {
        DrawCaptureFrame(n, fps);
        ASSERT_EQ(elapsedMs, uint32_t(n * 1000ull / fps)) << "frame " << n;
        // What the next frame's motion uses: this frame's own period.
        const uint32_t periodMs = uint32_t((n + 1) * 1000ull / fps - n * 1000ull / fps);
        ASSERT_EQ(frameSeconds, float(periodMs) * 0.001f) << "frame " << n;
        ASSERT_EQ(lastFrameMs - demoStartMs, uint32_t((n + 1) * 1000ull / fps)) << "frame " << n;
    }
    // Reaching here means the director never ended the process: its end
    // would have come through the capture's exit and failed the test.
    EXPECT_EQ(elapsedMs, 42857u);
    CloseCaptureScene();
}

}  // namespace
