// Parses and checks the capture's command line against its option table.
#include "capture/options.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <iterator>

#include "scene/director.h"
#include "shell/option_table.h"

namespace {

// A whole decimal number in [low, high], nothing before or after it.
bool ParseNumber(const std::string& text, long low, long high, long* value) {
    // Nine digits at most keep the value at or below 999999999, which fits even a 32-bit long, so
    // strtol cannot overflow. The limit counts characters, so leading zeros use it up: "007" reads
    // as 7, but ten digits fail whatever their value.
    if (text.empty() || text.size() > 9) return false;
    for (char c : text) {
        // strtol by itself would skip leading blanks, take a sign and stop quietly at the first
        // other character; this loop turns down " 60", "+60" and "60fps" before it runs.
        if (c < '0' || c > '9') return false;
    }
    *value = std::strtol(text.c_str(), nullptr, 10);
    // *value is written even when the range check fails, so callers use it only after a true
    // result.
    return *value >= low && *value <= high;
}

// Like the other setters, returns an empty string on success or the message for the user, and
// changes *options only once the value has passed.
std::string SetFps(CaptureOptions* options, const std::string& value) {
    long fps = 0;
    if (!ParseNumber(value, kMinFps, kMaxFps, &fps))
        return "frame rate '" + value + "' is out of range (a whole number from " + std::to_string(kMinFps) +
               " to " + std::to_string(kMaxFps) + ")";
    options->fps = int(fps);
    return "";
}

std::string SetSize(CaptureOptions* options, const std::string& value) {
    const size_t x = value.find('x');
    long width = 0, height = 0;
    // The order of the tests matters: without an 'x' the position is npos and must not reach
    // substr. "800x" leaves an empty height and "800x600x2" the height "600x2"; ParseNumber
    // refuses both. Odd sizes pass here, because whether they are allowed depends on --lossless
    // and --stills, which may not have been read yet.
    if (x == std::string::npos || !ParseNumber(value.substr(0, x), kMinWidth, kMaxWidth, &width) ||
        !ParseNumber(value.substr(x + 1), kMinHeight, kMaxHeight, &height))
        return "size '" + value + "' is out of range (WIDTHxHEIGHT, " + std::to_string(kMinWidth) + " to " +
               std::to_string(kMaxWidth) + " by " + std::to_string(kMinHeight) + " to " +
               std::to_string(kMaxHeight) + ")";
    options->width = int(width);
    options->height = int(height);
    return "";
}

std::string SetStills(CaptureOptions* options, const std::string& value) {
    // An empty folder name has to fail here, since ParseCaptureOptions takes an empty stillsFolder
    // to mean that --stills was not given.
    if (value.empty()) return "--stills needs a folder";
    options->stillsFolder = value;
    return "";
}

std::string SetMoments(CaptureOptions* options, const std::string& value) {
    // A second --at replaces the moments of the first instead of adding to them.
    options->stillsMs.clear();
    size_t start = 0;
    while (true) {
        const size_t comma = value.find(',', start);
        const std::string item =
            value.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
        long ms = 0;
        // Empty items fail in ParseNumber, so "0,,500" and a trailing comma are errors. The show's
        // length itself is excluded: the last valid moment is 1 ms before the end.
        if (!ParseNumber(item, 0, long(kShowLengthMs) - 1, &ms))
            return "moment '" + item + "' is out of range (milliseconds from 0 to " +
                   std::to_string(kShowLengthMs - 1) + ", separated by commas)";
        options->stillsMs.push_back(uint32_t(ms));
        if (comma == std::string::npos) break;
        start = comma + 1;
    }
    // std::unique only drops neighbours that are equal, so the sort must come first: "500,0,500"
    // becomes 0, 500. This also gives stillsMs the sorted, unique order its declaration promises.
    std::sort(options->stillsMs.begin(), options->stillsMs.end());
    options->stillsMs.erase(std::unique(options->stillsMs.begin(), options->stillsMs.end()),
                            options->stillsMs.end());
    return "";
}

// The comma operator sets the flag and then yields "", the setters' sign of success. The value
// goes unused, as these options take none.
std::string SetForce(CaptureOptions* options, const std::string&) { return options->force = true, ""; }
std::string SetStrict(CaptureOptions* options, const std::string&) { return options->strict = true, ""; }
std::string SetLossless(CaptureOptions* options, const std::string&) { return options->lossless = true, ""; }

// The flag in the middle is true for the options whose setter reads a value and false for the bare
// switches.
const OptionRule<CaptureOptions> kCaptureRules[] = {
    {"--fps", true, SetFps},        {"--size", true, SetSize},          kMusicRule<CaptureOptions>,
    {"--stills", true, SetStills},  {"--at", true, SetMoments},         {"--force", false, SetForce},
    {"--strict", false, SetStrict}, {"--lossless", false, SetLossless}, kHelpRule<CaptureOptions>,
    kShortHelpRule<CaptureOptions>,
};

}  // namespace

std::string ParseCaptureOptions(const std::vector<std::string>& arguments, CaptureOptions* options) {
    std::vector<std::string> positional;
    const std::string problem =
        ReadOptions(arguments, kCaptureRules, std::size(kCaptureRules), options, &positional);
    if (!problem.empty()) return problem;
    // Help comes before the checks below, so --help alone succeeds without an output file. Errors
    // found while reading the options still win over it.
    if (options->help) return "";

    const bool stills = !options->stillsFolder.empty();
    // Both sides say whether the option was given, so this fails when exactly one of the two is
    // present. Past this line, stills stands for both.
    if (stills != !options->stillsMs.empty()) return "--stills and --at go together";
    if (stills) {
        if (!positional.empty()) return "with --stills no video file is written; drop '" + positional[0] + "'";
        // Stills leave before the even-size check, so a picture of 801x601 is fine, and output
        // stays empty.
        return "";
    }
    if (positional.empty()) return "no output file given";
    if (positional.size() > 1) return "one output file only; '" + positional[1] + "' is one too many";
    options->output = positional[0];
    // YUV 4:2:0 has one colour sample per 2 x 2 pixels.
    if (!options->lossless && (options->width % 2 || options->height % 2))
        return "size " + std::to_string(options->width) + "x" + std::to_string(options->height) +
               " is out of range for H.264 video: width and height must be even";
    return "";
}

// The limits and defaults in this text are typed out, not built from the constants and
// CaptureOptions, so a change there has to be repeated here.
const char* CaptureUsage() {
    return "Usage: ambrelune-capture [options] OUTPUT.mp4\n"
           "       ambrelune-capture [options] --stills FOLDER --at MS[,MS...]\n"
           "\n"
           "Records the whole 43-second show, frame by frame at a steady rate, into an\n"
           "MP4 file (H.264 video, AAC audio with the music cut at 43 s). Frame n shows\n"
           "the show at n / fps seconds, however slow the machine. Needs no display\n"
           "and no sound device; needs the ffmpeg program.\n"
           "\n"
           "  --fps N          frames per second, 1 to 240 (default 60)\n"
           "  --size WxH       picture size, up to 3840x2160, even for video (default 800x600)\n"
           "  --music FILE     the music (default: but_tonight.mp3 in the current folder,\n"
           "                   as the show plays it; without it the audio track is silent)\n"
           "  --strict         stop when the music cannot be decoded, instead of going on silent\n"
           "  --lossless       lossless H.264 in RGB: exact pixels, large files, fewer players\n"
           "  --stills FOLDER  write PNG pictures instead of a video: FOLDER/at-MSms.png\n"
           "  --at MS,MS,...   the moments of the pictures, in ms of show time (0 to 42999),\n"
           "                   each the frame on screen at that moment at the chosen rate\n"
           "  --force          replace files that exist\n"
           "  --help           this text\n"
           "\n"
           "Exit status: 0 done; 1 the capture failed (no GL, no ffmpeg, encoder error);\n"
           "2 a bad command line, output or music (nothing is written); 130 interrupted\n"
           "(the unfinished file is removed).\n";
}
