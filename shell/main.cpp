// Process entry: the show takes no arguments, so main only hands over to
// the show's own entry point.
#include "shell/main_loop.h"

int main() { return WinMain(nullptr, nullptr, nullptr, 0); }
