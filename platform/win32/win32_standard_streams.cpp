// Win32 backend of platform/standard_streams.h. The show is a program of
// the windowed kind: started from a console, it gets no standard handles,
// and what it prints would be lost. It then attaches to the console of the
// process that started it (the console does not wait for it, so the text
// may come after the prompt). Handles that are there already (a
// redirection, a pipe, Wine's terminal) are left alone. Includes only
// <windows.h> and the C library, so it stands on its own beside the
// layer's files.
#include <windows.h>

#include <cstdio>

#include "platform/standard_streams.h"

namespace {

bool Connected(DWORD which) {
    HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void ConnectStandardStreams() {
    const bool output = Connected(STD_OUTPUT_HANDLE), error = Connected(STD_ERROR_HANDLE);
    if (output && error) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;  // started from no console: nowhere to print
    if (!output) std::freopen("CONOUT$", "w", stdout);
    if (!error) std::freopen("CONOUT$", "w", stderr);
}
