// The capture's command line: what it accepts, its limits and its usage.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

constexpr int kMinFps = 1, kMaxFps = 240;
constexpr int kMinWidth = 16, kMaxWidth = 3840;
constexpr int kMinHeight = 16, kMaxHeight = 2160;

struct CaptureOptions {
    int fps = 60;
    int width = 800, height = 600;
    std::string music;               // empty: the file the show itself opens
    std::string stillsFolder;        // set: pictures instead of a video
    std::vector<uint32_t> stillsMs;  // show time of each picture, ms, sorted, unique
    std::string output;              // the video file
    bool force = false;              // replace existing files
    bool strict = false;             // music that cannot be decoded is an error
    bool lossless = false;           // H.264 lossless RGB instead of YUV 4:2:0
    bool help = false;
};

// Fills *options from the arguments (without the program name). Returns an
// empty string, or the reason they are not a valid command line.
std::string ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions* options);

const char* CaptureUsage();
