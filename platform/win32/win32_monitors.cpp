// Win32 backend, the monitors: the desktop's displays as Windows lists
// them, the primary one first, and the one the show was told to use: its
// device name for display-mode changes and its top-left corner for
// windows. Includes only <windows.h>; win32_displays.cpp is the layer's side.
#include <windows.h>

#include <cstring>

#include "platform/win32/win32_calls.h"

namespace {

const int kMaxMonitors = 32;

struct Monitor {
    RECT bounds;
    char device[CCHDEVICENAME];
};

// Listed afresh when asked: a mode change moves the monitors' rectangles.
Monitor monitors[kMaxMonitors];
int monitorCount = 0;
int chosen = -1;
char chosenDevice[CCHDEVICENAME];

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (monitorCount == kMaxMonitors || !GetMonitorInfoA(monitor, &info)) return TRUE;
    // Windows enumerates in no promised order; the primary monitor is
    // display 0, as on the other systems, the rest keep Windows' order.
    int at = monitorCount++;
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        std::memmove(&monitors[1], &monitors[0], sizeof(Monitor) * at);
        at = 0;
    }
    monitors[at].bounds = info.rcMonitor;
    std::memcpy(monitors[at].device, info.szDevice, sizeof monitors[at].device);
    monitors[at].device[CCHDEVICENAME - 1] = '\0';
    return TRUE;
}

bool ListMonitors() {
    monitorCount = 0;
    return EnumDisplayMonitors(nullptr, nullptr, AddMonitor, 0) != FALSE;
}

}  // namespace

int Win32CountMonitors() { return ListMonitors() ? monitorCount : -1; }

void Win32ChooseMonitor(int index) {
    chosen = index;
    chosenDevice[0] = '\0';
    if (index < 0 || !ListMonitors() || index >= monitorCount) return;
    std::memcpy(chosenDevice, monitors[index].device, sizeof chosenDevice);
}

const char* Win32ChosenMonitorDevice() { return chosenDevice[0] ? chosenDevice : nullptr; }

void Win32PlaceOnChosenMonitor(int* x, int* y) {
    if (!chosenDevice[0] || !ListMonitors()) return;
    for (int i = 0; i < monitorCount; ++i) {
        if (std::strcmp(monitors[i].device, chosenDevice) != 0) continue;
        *x += monitors[i].bounds.left;
        *y += monitors[i].bounds.top;
        return;
    }
}
