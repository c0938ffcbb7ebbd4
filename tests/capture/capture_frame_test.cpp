// A frame of phase 3 in the captured video, and its still picture, hold the
// pixels of the same moment drawn offscreen here: exactly in the lossless
// video and the PNG, within the codec's error in the ordinary H.264 video.
// Catches flipped or colour-swapped frames, frames out of step with their
// moments, and a wrong size.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "capture/show_frames.h"
#include "tests/support/render_setup.h"

namespace {

const int kWidth = 160, kHeight = 120, kFps = 10;
const int kMomentMs = 20000;  // phase 3: the title card over collage B
const int kFrame = kMomentMs * kFps / 1000;

std::string RunIn(const std::string& folder, const std::string& arguments) {
    return "cd '" + folder + "' && '" CAPTURE_EXE "' --size 160x120 --fps 10 " + arguments + " 2>/dev/null";
}

// Frame `frame` of a video or the one picture of a PNG, as RGB rows, top first.
std::vector<unsigned char> Decode(const std::string& path, int frame) {
    const std::string command = "ffmpeg -v error -i '" + path + "' -vf 'select=eq(n\\," + std::to_string(frame) +
                                ")' -vsync 0 -frames:v 1 -f rawvideo -pix_fmt rgb24 -";
    std::vector<unsigned char> rgb(size_t(kWidth) * kHeight * 3);
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return {};
    const size_t got = std::fread(rgb.data(), 1, rgb.size(), pipe);
    pclose(pipe);
    if (got != rgb.size()) return {};
    return rgb;
}

struct Difference {
    int differing = 0;  // pixels with any channel off
    double mean = 0.0;  // mean absolute difference per channel
};

Difference Compare(const Frame& drawn, const std::vector<unsigned char>& decoded) {
    Difference d;
    long total = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            // GL rows run bottom-up, decoded rows top-down.
            const unsigned char* a = drawn.At(x, kHeight - 1 - y);
            const unsigned char* b = &decoded[3 * (size_t(y) * kWidth + x)];
            bool differs = false;
            for (int c = 0; c < 3; ++c) {
                total += std::abs(int(a[c]) - int(b[c]));
                differs = differs || a[c] != b[c];
            }
            d.differing += differs;
        }
    }
    d.mean = double(total) / (3.0 * kWidth * kHeight);
    return d;
}

TEST(CaptureFrame, PhaseThreeMatchesTheSameMomentDrawnOffscreen) {
    char folderTemplate[] = "/tmp/capture_frame_XXXXXX";
    ASSERT_NE(mkdtemp(folderTemplate), nullptr);
    const std::string folder = folderTemplate;
    // A folder without music: the captures carry a silent track.
    ASSERT_EQ(std::system(RunIn(folder, "--lossless exact.mp4").c_str()), 0);
    ASSERT_EQ(std::system(RunIn(folder, "plain.mp4").c_str()), 0);
    ASSERT_EQ(std::system(RunIn(folder, "--stills . --at " + std::to_string(kMomentMs)).c_str()), 0);

    std::string why;
    ASSERT_TRUE(OpenCaptureScene(kWidth, kHeight, &why)) << why;
    for (int n = 0; n <= kFrame; ++n) DrawCaptureFrame(uint32_t(n), kFps);
    const Frame drawn = ReadFrame(kWidth, kHeight);
    CloseCaptureScene();

    const std::vector<unsigned char> exact = Decode(folder + "/exact.mp4", kFrame);
    const std::vector<unsigned char> still = Decode(folder + "/at-20000ms.png", 0);
    const std::vector<unsigned char> plain = Decode(folder + "/plain.mp4", kFrame);
    ASSERT_FALSE(exact.empty() || still.empty() || plain.empty());

    EXPECT_EQ(Compare(drawn, exact).differing, 0);
    EXPECT_EQ(Compare(drawn, still).differing, 0);
    // 4:2:0 colour and the encoder's quantising cost some levels on average
    // at this small size (a flipped or colour-swapped frame costs tens);
    // and of the frames around it, the moment's own is the nearest.
    const double plainError = Compare(drawn, plain).mean;
    EXPECT_LT(plainError, 8.0);
    std::printf("mean error per channel of the H.264 frame: %.2f\n", plainError);
    for (int neighbour : {kFrame - 1, kFrame + 1}) {
        const std::vector<unsigned char> other = Decode(folder + "/exact.mp4", neighbour);
        ASSERT_FALSE(other.empty());
        Frame otherDrawn = drawn;
        for (int y = 0; y < kHeight; ++y) {
            for (int x = 0; x < kWidth * 3; ++x)
                otherDrawn.rgb[size_t(kHeight - 1 - y) * kWidth * 3 + x] = other[size_t(y) * kWidth * 3 + x];
        }
        EXPECT_LT(plainError, Compare(otherDrawn, plain).mean) << "frame " << neighbour << " is nearer";
    }

    std::system(("rm -rf '" + folder + "'").c_str());
}

}  // namespace
