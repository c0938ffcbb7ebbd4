// The shell's one state struct, shared by the command line, the loop, the
// window procedure and the window's making and unmaking.
#include "shell/shell_state.h"

ShellState shellState;

void ResetShellState() { shellState = ShellState{}; }
