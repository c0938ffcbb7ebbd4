// Reads the show's command line against its option table.
#include "shell/options.h"

namespace {

// Display numbers beyond this many digits are no display of any desktop,
// and would not fit an int.
const size_t kMaxDisplayDigits = 4;

std::string SetHelp(ShowOptions* options, const std::string&) { return options->help = true, ""; }
std::string SetVersion(ShowOptions* options, const std::string&) { return options->version = true, ""; }
std::string SetWindow(ShowOptions* options, const std::string&) { return options->window = true, ""; }

std::string SetMusic(ShowOptions* options, const std::string& value) {
    if (value.empty()) return "--music needs a file name";
    options->music = value;
    return "";
}

// A whole decimal number, nothing before or after it.
std::string SetDisplay(ShowOptions* options, const std::string& value) {
    bool digits = !value.empty() && value.size() <= kMaxDisplayDigits;
    for (char c : value) digits = digits && c >= '0' && c <= '9';
    if (!digits) return "display '" + value + "' is no display number (0 is the first display, 1 the second, ...)";
    options->display = std::stoi(value);
    return "";
}

struct OptionRule {
    const char* name;
    bool takesValue;
    std::string (*apply)(ShowOptions* options, const std::string& value);
};

const OptionRule kOptionRules[] = {
    {"--help", false, SetHelp},     {"-h", false, SetHelp},      {"--version", false, SetVersion},
    {"--window", false, SetWindow}, {"--music", true, SetMusic}, {"--display", true, SetDisplay},
};

const OptionRule* FindRule(const std::string& name) {
    for (const OptionRule& rule : kOptionRules) {
        if (name == rule.name) return &rule;
    }
    return nullptr;
}

}  // namespace

std::string ParseShowOptions(const std::vector<std::string>& arguments, ShowOptions* options) {
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument.size() < 2 || argument[0] != '-')
            return "unexpected argument '" + argument + "' (the show takes options only)";
        // Both "--music FILE" and "--music=FILE".
        const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
        const std::string name = argument.substr(0, equals);
        const OptionRule* rule = FindRule(name);
        if (!rule) return "unknown option '" + name + "'";
        std::string value;
        if (rule->takesValue) {
            if (equals != std::string::npos) {
                value = argument.substr(equals + 1);
            } else if (i + 1 < arguments.size()) {
                value = arguments[++i];
            } else {
                return "option " + name + " needs a value";
            }
        } else if (equals != std::string::npos) {
            return "option " + name + " takes no value";
        }
        const std::string problem = rule->apply(options, value);
        if (!problem.empty()) return problem;
    }
    return "";
}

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
