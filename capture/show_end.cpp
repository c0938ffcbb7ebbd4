// The capture's backend of process exit. The capture stops one frame
// before the show's end, so the show never ends the process itself; if it
// did, the capture would be cut short, and that must not pass as success.
#include <cstdio>
#include <cstdlib>

#include "platform/process.h"

void ExitProcess(unsigned) {
    std::fprintf(stderr, "ambrelune-capture: the show ended before the capture was complete\n");
    // exit() runs the clean-up that removes the unfinished output.
    std::exit(1);
}
