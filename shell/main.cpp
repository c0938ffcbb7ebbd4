// Process entry: hands the arguments to the command line (command_line.h),
// which starts the show's own entry point, WinMain. On Windows the C
// runtime splits the command line the program receives into argv.
#include <string>
#include <vector>

#include "shell/command_line.h"

int main(int argc, char** argv) { return RunCommandLine(std::vector<std::string>(argv + 1, argv + argc)); }
