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

struct MonitorsState {
    // Listed afresh when asked: a mode change moves the monitors' rectangles.
    Monitor list[kMaxMonitors];
    int count = 0;
    char chosenDevice[CCHDEVICENAME] = {};  // empty: none chosen
};
MonitorsState monitorsState;

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM) {
    MONITORINFOEXA info = {};
    info.cbSize = sizeof info;
    if (monitorsState.count == kMaxMonitors || !GetMonitorInfoA(monitor, &info)) return TRUE;
    // Windows enumerates in no promised order; the primary monitor is
    // display 0, as on the other systems, the rest keep Windows' order.
    int at = monitorsState.count++;
    if (info.dwFlags & MONITORINFOF_PRIMARY) {
        std::memmove(&monitorsState.list[1], &monitorsState.list[0], sizeof(Monitor) * at);
        at = 0;
    }
    monitorsState.list[at].bounds = info.rcMonitor;
    std::memcpy(monitorsState.list[at].device, info.szDevice, sizeof monitorsState.list[at].device);
    monitorsState.list[at].device[CCHDEVICENAME - 1] = '\0';
    return TRUE;
}

bool ListMonitors() {
    monitorsState.count = 0;
    return EnumDisplayMonitors(nullptr, nullptr, AddMonitor, 0) != FALSE;
}

}  // namespace

int Win32CountMonitors() { return ListMonitors() ? monitorsState.count : -1; }

void Win32ChooseMonitor(int index) {
    monitorsState.chosenDevice[0] = '\0';
    if (index < 0 || !ListMonitors() || index >= monitorsState.count) return;
    std::memcpy(monitorsState.chosenDevice, monitorsState.list[index].device, sizeof monitorsState.chosenDevice);
}

const char* Win32ChosenMonitorDevice() {
    return monitorsState.chosenDevice[0] ? monitorsState.chosenDevice : nullptr;
}

void Win32PlaceOnChosenMonitor(int* x, int* y) {
    if (!monitorsState.chosenDevice[0] || !ListMonitors()) return;
    for (int i = 0; i < monitorsState.count; ++i) {
        if (std::strcmp(monitorsState.list[i].device, monitorsState.chosenDevice) != 0) continue;
        *x += monitorsState.list[i].bounds.left;
        *y += monitorsState.list[i].bounds.top;
        return;
    }
}
