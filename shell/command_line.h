// The process entry behind main: acts on the command line, then hands over
// to the show's loop (WinMain).
#pragma once

#include <string>
#include <vector>

// Exit statuses of the command line itself; the show's own are WinMain's.
const int kUsageErrorStatus = 2;

// The arguments without the program name. --help and --version print and
// return 0 without touching the window system or the sound; a usage error
// prints one line and the usage text to standard error and returns 2.
// Otherwise the options take effect and the show runs: its status.
int RunCommandLine(const std::vector<std::string>& arguments);
