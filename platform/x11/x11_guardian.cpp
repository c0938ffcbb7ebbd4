// The guardian of the screen mode: a small process of its own that puts
// back what the show's mode switches changed, however the show's process
// ends (SIGKILL, a crash inside a driver, the out-of-memory killer), since
// the X server never undoes a mode change when its client goes away.
//
// The show forks it before SDL starts (one thread, no X connection yet).
// It runs in a session of its own, under a name without the show's in it,
// and ignores SIGTERM, SIGINT and SIGHUP: a kill by the show's name, a
// signal to the show's process group or a SIGTERM to everything at logout
// must not end it before it has done its work. It opens an X connection of
// its own and holds one end of a socket pair. Right before each mode
// switch the show writes the mode it asks for and waits until the guardian
// has recorded the whole RandR layout as it is then (x11_screen_layout.h);
// once the desktop mode is back the show writes 0 x 0. When the socket
// closes (the show has gone, in whatever way) while a mode was asked for,
// every CRTC that still runs the show's mode is set back to what it had
// right before the switch, and nothing else: a monitor the user switched
// on or set otherwise in the meantime stays as the user left it. Then it
// ends. When the X server goes away it ends at once: it never waits on a
// dead connection. The show reaps it when it ends early.
//
// Several shows on one X server share the desktop's layout from before the
// first switch (x11_shared_desktop.h): a second show finds the screen in
// the show's mode already, and would take it for the desktop's. Each
// guardian puts the shared layout back once the last show's switch is over
// (the show's own way back, or its end), and none does while another show
// still holds the screen.
//
// The layout, not one mode: SDL switches the CRTC of the show's monitor
// alone, and on a desktop of several monitors a whole-screen setting would
// switch the others off or leave the show's one as it was.
//
// Limits: the default screen (the one SDL switches), RandR 1.2 or later;
// a CRTC's transform and panning, and the primary output, are not
// recorded (SDL changes none of them).
#include "platform/x11/x11_guardian.h"

#include <X11/Xlib.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/x11/x11_screen_layout.h"
#include "platform/x11/x11_shared_desktop.h"

namespace {

// One note from the show: the screen size it is about to ask for, or 0 x 0
// when the desktop mode is back.
struct ModeNote {
    int32_t width;
    int32_t height;
};

// The guardian's answers, one byte each: ready at its start, and a layout
// recorded for a mode the show is about to ask for; or why it cannot go on.
const char kAnswerReady = 'R';
const char kAnswerRecorded = 'K';
const char kAnswerNoDisplay = 'D';
const char kAnswerNoLayout = 'L';

const int kAnswerWaitMs = 3000;  // how long the show waits for an answer
const char kGuardianName[] = "mode-guardian";

struct Guardian {
    // The show's side.
    int socket = -1;  // the show's end of the socket pair; -2 once there is none
    bool ready = false;
    pid_t showPid = 0;
    volatile sig_atomic_t pid = 0;  // the guardian's process, until reaped
    char failure[160] = "";         // why it could not be started, told at the first switch
    // The guardian's side, in its own process. Static: two layouts, the one
    // to put back and a plan are some 90 kB, more than a stack should hold.
    ScreenLayout beforeSwitch, now, target;
    LayoutStep steps[kMaxLayoutSteps];
};

Guardian guardian;

// Xlib calls this when the connection breaks; returning would end the
// process through exit(), which the guardian has no use for.
int OnGuardianDisplayLost(Display*) { _exit(0); }

// A refused request (a mode the server no longer offers) is no reason to
// end before the socket closes.
int OnGuardianRequestError(Display*, XErrorEvent*) { return 0; }

void Answer(int socketEnd, char answer) {
    if (send(socketEnd, &answer, 1, MSG_NOSIGNAL) != 1) _exit(0);
}

// The show's switch to `showMode` is over: unless another running show
// still holds the screen, every CRTC that still runs the show's mode goes
// back to the desktop's layout.
void PutBack(Display* display, ModeNote showMode) {
    if (LeaveSharedDesktop(display, guardian.showPid, &guardian.beforeSwitch) &&
        ReadScreenLayout(display, &guardian.now) &&
        UndoShowMode(guardian.now, guardian.beforeSwitch, showMode.width, showMode.height, &guardian.target) > 0) {
        ApplyLayoutSteps(display, guardian.steps,
                         PlanLayoutRestore(guardian.now, guardian.target, guardian.steps));
    }
}

// The guardian's whole life; never returns.
[[noreturn]] void Guard(int socketEnd) {
    setsid();
    prctl(PR_SET_NAME, kGuardianName);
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
    // It ends by itself once the show has gone and the screen is back.
    signal(SIGTERM, SIG_IGN);
    signal(SIGINT, SIG_IGN);
    signal(SIGHUP, SIG_IGN);
    signal(SIGPIPE, SIG_IGN);  // a dead X server shows as a write error instead
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);

    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        Answer(socketEnd, kAnswerNoDisplay);
        _exit(0);
    }
    XSetIOErrorHandler(OnGuardianDisplayLost);
    XSetErrorHandler(OnGuardianRequestError);
    if (!ReadScreenLayout(display, &guardian.beforeSwitch)) {
        Answer(socketEnd, kAnswerNoLayout);
        _exit(0);
    }
    Answer(socketEnd, kAnswerReady);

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
        if (got != (ssize_t)sizeof note) break;  // end of file, or a broken socket: the show has gone
        if (note.width > 0) {
            // The layout as the switch finds it, not as the show's start did;
            // or, while another show holds the screen, the desktop's before it.
            if (!ReadScreenLayout(display, &guardian.beforeSwitch)) {
                Answer(socketEnd, kAnswerNoLayout);
                _exit(0);
            }
            JoinSharedDesktop(display, guardian.showPid, &guardian.beforeSwitch);
            Answer(socketEnd, kAnswerRecorded);
        } else if (showMode.width > 0) {
            // The show put back the mode it found, which was the desktop's
            // unless another show had switched it: once the last show's
            // switch is over, the desktop's own comes back.
            PutBack(display, showMode);
        }
        showMode = note;
    }

    if (showMode.width > 0) PutBack(display, showMode);
    _exit(0);
}

// In every child the show forks later (SDL shows its message boxes from
// one): it must not hold the guardian's socket open once the show has
// gone, nor outlive the show with a box nobody asked for any more.
void OnShowForked() {
    if (guardian.socket >= 0) close(guardian.socket);
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != guardian.showPid) _exit(0);  // the show went before the line above
}

// A guardian that ends while the show runs (its X server refused it, or
// someone killed it) is reaped at once rather than left a zombie. Only its
// own process: the children SDL forks are SDL's to wait for.
void OnChildEnded(int) {
    const int savedErrno = errno;
    const pid_t pid = guardian.pid;
    if (pid > 0 && waitpid(pid, nullptr, WNOHANG) == pid) guardian.pid = 0;
    errno = savedErrno;
}

// The guardian is of no more use: the show goes on without it, and says
// why once.
void GiveUp(const char* why) {
    if (guardian.socket >= 0) close(guardian.socket);
    guardian.socket = -2;
    std::fprintf(
        stderr,
        "ambrelune: no guardian of the screen mode: %s; a crash would leave the screen in the show's mode\n", why);
    std::fflush(stderr);
}

// Waits for the guardian's next answer; 0 when none came in time.
char AwaitAnswer() {
    pollfd readable = {guardian.socket, POLLIN, 0};
    int polled;
    do polled = poll(&readable, 1, kAnswerWaitMs);
    while (polled < 0 && errno == EINTR);
    char answer = 0;
    if (polled != 1) return 0;
    ssize_t got;
    do got = recv(guardian.socket, &answer, 1, 0);
    while (got < 0 && errno == EINTR);
    return got == 1 ? answer : (char)-1;
}

const char* Failure(char answer) {
    switch (answer) {
        case 0: return "it did not answer within 3 s";
        case kAnswerNoDisplay: return "it cannot open the X display";
        case kAnswerNoLayout: return "it cannot read the screen's layout (RandR 1.2)";
        default: return "it has ended";
    }
}

}  // namespace

void X11StartGuardian() {
    if (guardian.socket != -1) return;
    guardian.socket = -2;  // tried once; not again
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_SEQPACKET | SOCK_CLOEXEC, 0, ends) != 0) {
        std::snprintf(guardian.failure, sizeof guardian.failure, "socketpair: %s", std::strerror(errno));
        return;
    }
    guardian.showPid = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        Guard(ends[1]);
    }
    close(ends[1]);
    if (pid < 0) {
        std::snprintf(guardian.failure, sizeof guardian.failure, "fork: %s", std::strerror(errno));
        close(ends[0]);
        return;
    }
    guardian.socket = ends[0];
    guardian.pid = pid;
    struct sigaction reaper = {};
    reaper.sa_handler = OnChildEnded;
    sigemptyset(&reaper.sa_mask);
    reaper.sa_flags = SA_RESTART | SA_NOCLDSTOP;
    sigaction(SIGCHLD, &reaper, nullptr);
    // The guardian may have ended before the handler was there.
    OnChildEnded(SIGCHLD);
    pthread_atfork(nullptr, nullptr, OnShowForked);
}

void X11TellGuardian(int width, int height) {
    if (guardian.socket < 0) {
        // Said once, at the first switch it would have guarded.
        if (guardian.failure[0] && width > 0) {
            GiveUp(guardian.failure);
            guardian.failure[0] = '\0';
        }
        return;
    }
    // It reads the desktop's layout while SDL starts; no answer (no
    // display, no RandR 1.2) means no guardian.
    if (!guardian.ready) {
        const char answer = AwaitAnswer();
        if (answer != kAnswerReady) {
            GiveUp(Failure(answer));
            return;
        }
        guardian.ready = true;
    }
    ModeNote note = {width, height};
    if (send(guardian.socket, &note, sizeof note, MSG_NOSIGNAL) != (ssize_t)sizeof note) {
        // Gone: that matters only where a switch is to come.
        if (width > 0) GiveUp("it has ended");
        return;
    }
    // Nothing may switch the mode before the guardian has recorded the
    // layout that the switch changes.
    if (width > 0) {
        const char answer = AwaitAnswer();
        if (answer != kAnswerRecorded) GiveUp(Failure(answer));
    }
}
