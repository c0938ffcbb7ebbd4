// Reads the show's command line against its option table.
#include "shell/options.h"

#include <iterator>

#include "shell/option_table.h"

namespace {

// Display numbers beyond this many digits are no display of any desktop,
// and would not fit an int.
const size_t kMaxDisplayDigits = 4;

// The comma sets the flag first, then yields "", which ReadOptions takes as success.
std::string SetVersion(ShowOptions* options, const std::string&) { return options->version = true, ""; }
std::string SetWindow(ShowOptions* options, const std::string&) { return options->window = true, ""; }

// A whole decimal number, nothing before or after it.
std::string SetDisplay(ShowOptions* options, const std::string& value) {
    // The length check comes before std::stoi, so the largest number it meets is 9999 and it
    // cannot overflow; "--display=" arrives empty and is refused.
    bool digits = !value.empty() && value.size() <= kMaxDisplayDigits;
    // Signs and spaces, which std::stoi would accept, fail here, so "-1" cannot pass for the
    // default that means no display was named.
    for (char c : value) digits = digits && c >= '0' && c <= '9';
    if (!digits) return "display '" + value + "' is no display number (0 is the first display, 1 the second, ...)";
    options->display = std::stoi(value);
    return "";
}

// A false takesValue makes "--window=1" an error rather than a value ignored.
const OptionRule<ShowOptions> kShowRules[] = {
    kHelpRule<ShowOptions>,         kShortHelpRule<ShowOptions>, {"--version", false, SetVersion},
    {"--window", false, SetWindow}, kMusicRule<ShowOptions>,     {"--display", true, SetDisplay},
};

}  // namespace

std::string ParseShowOptions(const std::vector<std::string>& arguments, ShowOptions* options) {
    // With null for positional, a bare "--" is an unknown option. Options read before a problem
    // stay set in *options.
    return ReadOptions(arguments, kShowRules, std::size(kShowRules), options, nullptr);
}

// This text is not built from kShowRules, so a new option must be added in both places.
const char* ShowUsage() {
    return "Usage: ambrelune [options]\n"
           "\n"
           "Plays the 43-second show fullscreen at 640x480, with but_tonight.mp3 from\n"
           "the current folder as its music, and ends by itself. Esc quits; F1\n"
           "switches between fullscreen and a window and starts the show again.\n"
           "\n"
           "  -h, --help      this text\n"
           "  --version       the version\n"
           "  --window        start in a 640x480 window; no change of the screen's mode\n"
           "  --music FILE    play FILE instead of but_tonight.mp3\n"
           "  --display N     fullscreen on display N (0 is the first), and windows there too\n"
           "\n"
           "Exit status: 0 the show ended (by itself, Esc, or a close request); 1 no\n"
           "window could be made; 2 a bad command line (nothing is shown).\n";
}
