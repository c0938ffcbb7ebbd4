// The desktop's layout shared by the shows on one X server
// (x11_shared_desktop.h): two properties of the root window, read and
// written with the server grabbed. _AMBRELUNE_DESKTOP holds the layout's
// bytes (every show is the same program on the same machine), and
// _AMBRELUNE_SHOWS the process ids of the shows whose switch is in
// effect; an id whose process has gone no longer counts.
#include "platform/x11/x11_shared_desktop.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace {

const int kMaxShows = 64;

struct SharedAtoms {
    Atom layout, shows;
};

SharedAtoms AtomsOf(Display* display) {
    return {XInternAtom(display, "_AMBRELUNE_DESKTOP", False), XInternAtom(display, "_AMBRELUNE_SHOWS", False)};
}

bool Running(pid_t pid) { return kill(pid, 0) == 0 || errno == EPERM; }

// The shows that hold the record, those whose process has gone left out.
int ReadShows(Display* display, Atom shows, long* pids) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    int kept = 0;
    if (XGetWindowProperty(display, DefaultRootWindow(display), shows, 0, kMaxShows, False, XA_CARDINAL, &type,
                           &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const long* read = (const long*)data;
        for (unsigned long i = 0; i < count && kept < kMaxShows; ++i) {
            if (Running((pid_t)read[i])) pids[kept++] = read[i];
        }
    }
    if (data) XFree(data);
    return kept;
}

void WriteShows(Display* display, Atom shows, const long* pids, int count) {
    if (count == 0) {
        XDeleteProperty(display, DefaultRootWindow(display), shows);
        return;
    }
    XChangeProperty(display, DefaultRootWindow(display), shows, XA_CARDINAL, 32, PropModeReplace,
                    (const unsigned char*)pids, count);
}

bool ReadLayout(Display* display, Atom layout, ScreenLayout* into) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = XGetWindowProperty(display, DefaultRootWindow(display), layout, 0, (sizeof *into + 3) / 4, False,
                                   layout, &type, &format, &count, &after, &data) == Success &&
                data && format == 8 && count == sizeof *into;
    if (read) std::memcpy(into, data, sizeof *into);
    if (data) XFree(data);
    return read;
}

}  // namespace

void JoinSharedDesktop(Display* display, pid_t pid, ScreenLayout* beforeSwitch) {
    const SharedAtoms atoms = AtomsOf(display);
    XGrabServer(display);
    long pids[kMaxShows + 1];
    int count = ReadShows(display, atoms.shows, pids);
    bool others = false, listed = false;
    for (int i = 0; i < count; ++i) {
        if (pids[i] == pid) listed = true;
        else others = true;
    }
    if (!others || !ReadLayout(display, atoms.layout, beforeSwitch)) {
        XChangeProperty(display, DefaultRootWindow(display), atoms.layout, atoms.layout, 8, PropModeReplace,
                        (const unsigned char*)beforeSwitch, sizeof *beforeSwitch);
    }
    if (!listed) pids[count++] = pid;
    WriteShows(display, atoms.shows, pids, count);
    XUngrabServer(display);
    XSync(display, False);
}

bool LeaveSharedDesktop(Display* display, pid_t pid, ScreenLayout* desktop) {
    const SharedAtoms atoms = AtomsOf(display);
    XGrabServer(display);
    long pids[kMaxShows];
    int count = ReadShows(display, atoms.shows, pids), kept = 0;
    for (int i = 0; i < count; ++i) {
        if (pids[i] != pid) pids[kept++] = pids[i];
    }
    WriteShows(display, atoms.shows, pids, kept);
    if (kept == 0) {
        ReadLayout(display, atoms.layout, desktop);
        XDeleteProperty(display, DefaultRootWindow(display), atoms.layout);
    }
    XUngrabServer(display);
    XSync(display, False);
    return kept == 0;
}
