// Reads a command line against a table of options: the one reader of the
// show's options and of the programs built on the show (the capture adds its
// own rules to the show's -h, --help and --music). "--name value" and
// "--name=value" both give a value; a value is taken as it comes, even one
// that looks like an option.
#pragma once

#include <cstddef>
#include <string>
#include <vector>

template <typename Options>
struct OptionRule {
    const char* name;
    bool takesValue;
    // Puts the option into effect; returns "" or one line naming the problem.
    std::string (*apply)(Options* options, const std::string& value);
};

// One argument split into an option's name and its "=value" part; a
// program's own words (not options) are told apart by ReadOptions.
struct OptionWord {
    std::string name;
    bool joined = false;  // "--name=value": the value came with the name
    std::string value;
};

// The argument as an option: "--name=value" splits at the first '='; a
// short option ("-h") never carries its value joined.
OptionWord SplitOption(const std::string& argument);

// Takes the option's value: the joined one or the next argument (*next
// moves past it). Returns "" or the problem.
std::string TakeOptionValue(const OptionWord& word, bool takesValue, const std::vector<std::string>& arguments,
                            size_t* next, std::string* value);

// Whether an argument is an option (starts with '-' and is more than "-").
inline bool IsOption(const std::string& argument) { return argument.size() >= 2 && argument[0] == '-'; }

// The rules shared by every program on the show.
template <typename Options>
std::string SetHelpOption(Options* options, const std::string&) {
    options->help = true;
    return "";
}
template <typename Options>
std::string SetMusicOption(Options* options, const std::string& value) {
    if (value.empty()) return "--music needs a file name";
    options->music = value;
    return "";
}
template <typename Options>
constexpr OptionRule<Options> kHelpRule{"--help", false, SetHelpOption<Options>};
template <typename Options>
constexpr OptionRule<Options> kShortHelpRule{"-h", false, SetHelpOption<Options>};
template <typename Options>
constexpr OptionRule<Options> kMusicRule{"--music", true, SetMusicOption<Options>};

// Reads every argument against rules[0..count). Words that are not options
// go into *positional, and "--" ends the options there; a program that takes
// none (positional null) refuses them. Returns "" or the first problem.
template <typename Options>
std::string ReadOptions(const std::vector<std::string>& arguments, const OptionRule<Options>* rules, size_t count,
                        Options* options, std::vector<std::string>* positional) {
    bool optionsEnded = false;
    for (size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (positional && (optionsEnded || !IsOption(argument))) {
            positional->push_back(argument);
            continue;
        }
        if (positional && argument == "--") {
            optionsEnded = true;
            continue;
        }
        if (!IsOption(argument)) return "unexpected argument '" + argument + "' (the show takes options only)";
        const OptionWord word = SplitOption(argument);
        const OptionRule<Options>* rule = nullptr;
        for (size_t r = 0; r < count && !rule; ++r) {
            if (word.name == rules[r].name) rule = &rules[r];
        }
        if (!rule) return "unknown option '" + word.name + "'";
        std::string value;
        const std::string problem = TakeOptionValue(word, rule->takesValue, arguments, &i, &value);
        if (!problem.empty()) return problem;
        const std::string applied = rule->apply(options, value);
        if (!applied.empty()) return applied;
    }
    return "";
}
