// The web backend's end of the process: the page stops the music, takes
// the picture away and says that the show has ended; this run of the
// show then never runs again (a new run is a new module instance).
#include "platform/process.h"
#include "platform/web/web_page.h"

void ExitProcess(unsigned exitCode) {
    web_end(int(exitCode));
    web_halt();
    __builtin_unreachable();  // web_halt never comes back
}
