// The guardian of the screen mode: a small process of its own
// that puts the desktop's screen layout back however the show's process
// ends (SIGKILL, a crash inside a driver, the out-of-memory killer), since
// the X server never undoes a mode change when its client goes away.
//
// The show forks it before SDL starts (one thread, no X connection yet),
// and waits for it to have read the desktop's layout before the first mode
// change.
// It runs in a session of its own, so a signal to the show's process group
// does not reach it, and opens an X connection of its own. It records the
// whole RandR layout (the screen's size, every CRTC's mode, position,
// rotation and outputs: x11_screen_layout.h), then holds one end of a
// socket pair: the show writes the mode it asks for and 0 x 0 once the
// desktop mode is back. When the socket closes (the show has gone, in
// whatever way) and a CRTC away from its recorded state still runs the
// show's mode, it puts back every part of the layout that differs, and
// ends. When the X server goes away it ends at once: it never waits on a
// dead connection.
//
// The layout, not one mode: SDL switches the CRTC of the show's monitor
// alone, and on a desktop of several monitors a whole-screen setting would
// switch the others off or leave the show's one as it was.
//
// Limits: the default screen (the one SDL switches), RandR 1.2 or later;
// a CRTC's transform and panning, and the primary output, are not
// recorded (SDL changes none of them).
#include <X11/Xlib.h>

#include <cerrno>
#include <cstdint>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/x11/x11_guardian.h"
#include "platform/x11/x11_screen_layout.h"

namespace {

// One note from the show: the screen size it asked for, or 0 x 0 when the
// desktop mode is back.
struct ModeNote {
    int32_t width;
    int32_t height;
};

const int kReadyWaitMs = 3000;  // how long the show waits for the desktop's layout to be read

int showEnd = -1;            // the show's end of the socket pair; -2 once there is none
bool guardianReady = false;  // the guardian has read the desktop's layout
pid_t showPid = 0;

// Xlib calls this when the connection breaks; returning would end the
// process through exit(), which the guardian has no use for.
int OnGuardianDisplayLost(Display*) { _exit(0); }

// A refused request (a mode the server no longer offers) is no reason to
// end before the socket closes.
int OnGuardianRequestError(Display*, XErrorEvent*) { return 0; }

// The guardian's whole life; never returns.
[[noreturn]] void Guard(int socketEnd) {
    setsid();
    prctl(PR_SET_NAME, "ambrelune-guard");
    // Hold nothing of the show's: an inherited pipe of a caller would keep
    // the caller waiting for the guardian. The socket first moves out of
    // the way of 0, 1 and 2, which it may hold when the show was started
    // with them closed.
    socketEnd = fcntl(socketEnd, F_DUPFD, 10);
    if (socketEnd < 0) _exit(0);
    int devNull = open("/dev/null", O_RDWR);
    if (devNull >= 0) {
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
    }
    dup2(socketEnd, 3);
    socketEnd = 3;
    close_range(4, ~0u, 0);
    for (int signalNumber = 1; signalNumber < NSIG; ++signalNumber) signal(signalNumber, SIG_DFL);
    signal(SIGPIPE, SIG_IGN);  // a dead X server shows as a write error instead

    Display* display = XOpenDisplay(nullptr);
    if (!display) _exit(0);
    XSetIOErrorHandler(OnGuardianDisplayLost);
    XSetErrorHandler(OnGuardianRequestError);
    // Static: two layouts and a plan are some 45 kB, more than the stack needs to hold.
    static ScreenLayout desktop, now;
    static LayoutStep steps[kMaxLayoutSteps];
    if (!ReadScreenLayout(display, &desktop)) _exit(0);
    const char ready = 1;
    if (send(socketEnd, &ready, 1, MSG_NOSIGNAL) != 1) _exit(0);

    ModeNote showMode = {0, 0};
    for (;;) {
        pollfd watched[2] = {{socketEnd, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR) continue;
            _exit(0);
        }
        // Reading from a broken connection calls OnGuardianDisplayLost.
        if (watched[1].revents) {
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
        if (!watched[0].revents) continue;
        ModeNote note;
        ssize_t got = recv(socketEnd, &note, sizeof note, 0);
        if (got < 0 && errno == EINTR) continue;
        if (got == (ssize_t)sizeof note) {
            showMode = note;
            continue;
        }
        break;  // end of file, or a broken socket: the show has gone
    }

    if (showMode.width > 0 && ReadScreenLayout(display, &now) &&
        LayoutRunsSizeAwayFrom(now, desktop, showMode.width, showMode.height)) {
        ApplyLayoutSteps(display, steps, PlanLayoutRestore(now, desktop, steps));
    }
    _exit(0);
}

// In every child the show forks later (SDL shows its message boxes from
// one): it must not hold the guardian's socket open once the show has
// gone, nor outlive the show with a box nobody asked for any more.
void OnShowForked() {
    if (showEnd >= 0) close(showEnd);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != showPid) _exit(0);  // the show went before the line above
}

}  // namespace

void X11StartGuardian() {
    if (showEnd != -1) return;
    showEnd = -2;  // tried once; not again
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) return;
    pid_t guardian = fork();
    if (guardian == 0) {
        close(ends[0]);
        Guard(ends[1]);
    }
    close(ends[1]);
    if (guardian < 0) {
        close(ends[0]);
        return;
    }
    showEnd = ends[0];
    showPid = getpid();
    pthread_atfork(nullptr, nullptr, OnShowForked);
}

void X11TellGuardian(int width, int height) {
    if (showEnd < 0) return;
    // Nothing may change the mode before the guardian knows the desktop's
    // layout. It reads it while SDL starts; no answer (no display, no
    // RandR 1.2) means no guardian.
    if (!guardianReady) {
        pollfd answer = {showEnd, POLLIN, 0};
        char ready = 0;
        int polled;
        do polled = poll(&answer, 1, kReadyWaitMs);
        while (polled < 0 && errno == EINTR);
        if (polled != 1 || recv(showEnd, &ready, 1, 0) != 1) {
            close(showEnd);
            showEnd = -2;
            return;
        }
        guardianReady = true;
    }
    ModeNote note = {width, height};
    // The guardian may be gone (no X server): that is no error of the show's.
    send(showEnd, &note, sizeof note, MSG_NOSIGNAL);
}
