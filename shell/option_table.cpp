// The parts of reading a command line that do not depend on the program's
// options: an argument split into name and value, and the value taken.
#include "shell/option_table.h"

OptionWord SplitOption(const std::string& argument) {
    OptionWord word;
    const size_t equals = argument.rfind("--", 0) == 0 ? argument.find('=') : std::string::npos;
    word.name = argument.substr(0, equals);
    if (equals != std::string::npos) {
        word.joined = true;
        word.value = argument.substr(equals + 1);
    }
    return word;
}

std::string TakeOptionValue(const OptionWord& word, bool takesValue, const std::vector<std::string>& arguments,
                            size_t* next, std::string* value) {
    if (!takesValue) return word.joined ? "option " + word.name + " takes no value" : "";
    if (word.joined) {
        *value = word.value;
    } else if (*next + 1 < arguments.size()) {
        *value = arguments[++*next];
    } else {
        return "option " + word.name + " needs a value";
    }
    return "";
}
