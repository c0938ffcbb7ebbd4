// Progress of a long capture on standard error: a bar redrawn in place on a
// terminal (frames done, frames per second, time left), plain lines at
// every tenth of the work when standard error is not a terminal.
#pragma once

#include <cstdint>

void StartProgress(const char* what, uint32_t totalFrames);
// Cheap to call every frame: it draws only now and then.
void ReportProgress(uint32_t framesDone);
// Ends the bar's line; the summary says how long the whole run took.
void EndProgress(uint32_t framesDone);
