// Win32 backend of platform/displays.h, the layer's side: the monitors
// themselves are listed and remembered in win32_monitors.cpp.
#include "platform/displays.h"
#include "platform/win32/win32_calls.h"

void UseDisplay(int index) { Win32ChooseMonitor(index); }

int CountDisplays() { return Win32CountMonitors(); }
