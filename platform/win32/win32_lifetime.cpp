// Win32 backend, process lifetime, the layer's side: the multimedia timer
// and process exit of platform/clock.h and platform/process.h. Windows
// gives a CDS_FULLSCREEN mode back by itself when the process ends; the
// backend still gives it back first, so a screen never waits on that.
#include "platform/clock.h"
#include "platform/process.h"
#include "platform/win32/win32_calls.h"

uint32_t timeGetTime() { return Win32TimeGetTime(); }

void ExitProcess(unsigned exitCode) { Win32EndProcess(exitCode); }
