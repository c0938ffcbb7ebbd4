// What the command line asks for: the usage text, the version, a usage
// error, or the show with its options in effect. Runs before anything
// reaches the window system, so asking for help changes nothing on screen.
#include "shell/command_line.h"

#include <cstdio>

#include "platform/displays.h"
#include "platform/standard_streams.h"
#include "shell/main_loop.h"
#include "shell/named_music.h"
#include "shell/options.h"
#include "shell/scene_window.h"

namespace {

int UsageError(const std::string& problem) {
    std::fprintf(stderr, "ambrelune: %s\n%s", problem.c_str(), ShowUsage());
    return kUsageErrorStatus;
}

// Empty when the display exists or cannot be checked: without any window
// system the start-up fails on its own, and says so.
std::string CheckDisplay(int index) {
    const int count = CountDisplays();
    if (count < 0 || index < count) return "";
    const std::string asked = "display " + std::to_string(index) + " does not exist: ";
    if (count == 0) return asked + "the desktop has no display";
    if (count == 1) return asked + "the desktop has one display, 0";
    return asked + "the desktop has " + std::to_string(count) + " displays, 0 to " + std::to_string(count - 1);
}

}  // namespace

int RunCommandLine(const std::vector<std::string>& arguments) {
    ConnectStandardStreams();
    ShowOptions options;
    const std::string problem = ParseShowOptions(arguments, &options);
    if (!problem.empty()) return UsageError(problem);
    if (options.help) {
        std::fputs(ShowUsage(), stdout);
        return 0;
    }
    if (options.version) {
        std::printf("ambrelune %s\n", AMBRELUNE_VERSION);
        return 0;
    }

    if (options.display >= 0) {
        // Chosen before the window system starts, which counting does.
        UseDisplay(options.display);
        const std::string missing = CheckDisplay(options.display);
        if (!missing.empty()) return UsageError(missing);
    }
    if (!options.music.empty()) NameMusicFile(options.music);
    // The first window is made with shellState.fullscreen as it stands, and F1
    // inverts it from there.
    if (options.window) shellState.fullscreen = false;
    return WinMain(nullptr, nullptr, nullptr, 0);
}
