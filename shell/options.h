// The show's command line: the options it takes, how they are read, and
// the usage text. Without options the show starts as it always has.
#pragma once

#include <string>
#include <vector>

struct ShowOptions {
    bool help = false;     // print the usage text and stop
    bool version = false;  // print the version and stop
    bool window = false;   // start in a window instead of fullscreen
    std::string music;     // empty: but_tonight.mp3 from the current folder
    int display = -1;      // -1: none named; modes and windows go where they always went
};

// Fills *options from the arguments (without the program name). Returns an
// empty string, or one line naming what makes them no valid command line.
std::string ParseShowOptions(const std::vector<std::string>& arguments, ShowOptions* options);

const char* ShowUsage();
