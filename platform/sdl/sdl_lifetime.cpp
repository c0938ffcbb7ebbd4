// SDL2 backend, process lifetime: stands in for process exit, and sees to
// every way out of the process.
//
// - The ordinary ways out (Esc, a close request, the end of the show) put
//   the desktop display mode back here; the audio device is left to the
//   process's end, which closes it without waiting on the sound server.
//   The end of the show then ends the process at once, as ExitProcess
//   promises.
// - SIGINT, SIGTERM and SIGHUP only set a flag: the message queue turns it
//   into a quit message, the loop takes its ordinary way out, and the
//   process then ends by the same signal, so its status says what ended it.
//   Should that way out stall (a message box waiting for an answer), the
//   signal takes its default action a few seconds later. A second such
//   signal takes it at once.
// - Fatal signals (SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT) and
//   SIGKILL take their default action: the guardian process
//   (x11_guardian.cpp) puts the screen mode back from outside. A handler
//   that called X could block forever inside an X call the signal
//   interrupted.
// - When the X server goes away the process ends at once with status 1
//   (or by the pending signal): Xlib would otherwise end it through exit(),
//   whose clean-up waits forever on the dead connection. A Wayland
//   compositor that goes away ends it the same way (sdl_wayland_watch.cpp).
#include <SDL.h>
#include <X11/Xlib.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_display_choice.h"
#include "platform/x11/x11_guardian.h"

namespace {

const int kMaxCleanUps = 4;

// What the process's way out needs to know, kept for its whole life.
struct LifetimeState {
    bool cleanupArmed = false;
    volatile sig_atomic_t pendingQuitSignal = 0;
    // The screen mode and the sound output: registered by the parts that own them.
    void (*cleanUps[kMaxCleanUps])() = {};
    int cleanUpCount = 0;
    // The video system was tried once and failed.
    bool videoFailed = false;
};
LifetimeState lifetime;

void RunCleanUps() {
    for (int i = 0; i < lifetime.cleanUpCount; ++i) lifetime.cleanUps[i]();
}

const int quitSignals[] = {SIGINT, SIGTERM, SIGHUP};
const int fatalSignals[] = {SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
const unsigned kQuitGraceSeconds = 3;  // for the ordinary way out after a quit signal
const int kDisplayLostStatus = 1;

[[noreturn]] void DieBy(int signalNumber) {
    signal(signalNumber, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signalNumber);
    sigprocmask(SIG_UNBLOCK, &only, nullptr);
    raise(signalNumber);
    _exit(128 + signalNumber);  // not reached: the default action ends the process
}

void OnQuitSignal(int signalNumber) {
    if (lifetime.pendingQuitSignal) DieBy(signalNumber);  // asked twice: no more waiting
    lifetime.pendingQuitSignal = signalNumber;
    alarm(kQuitGraceSeconds);
}

void OnQuitOverdue(int) { DieBy(lifetime.pendingQuitSignal ? (int)lifetime.pendingQuitSignal : SIGALRM); }

int OnDisplayLost(Display*) { SdlDisplayLost(); }

void Install(int signalNumber, void (*handler)(int)) {
    struct sigaction action = {};
    action.sa_handler = handler;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(signalNumber, &action, nullptr);
}

// The process's end, with its status: while the sound output's thread may
// still be inside a call that waits on the sound server, the rest of the
// end (other libraries' clean-up, which may want a lock that thread holds)
// is skipped, and the process ends at once with that status.
void ShutdownAtExit(int status, void*) {
    SdlShutdownEverything();
    if (SdlSoundOutputHeld()) {
        std::fflush(nullptr);
        _exit(status);
    }
}

void ArmCleanup() {
    if (lifetime.cleanupArmed) return;
    lifetime.cleanupArmed = true;
    on_exit(ShutdownAtExit, nullptr);
    for (int signalNumber : quitSignals) Install(signalNumber, OnQuitSignal);
    Install(SIGALRM, OnQuitOverdue);
    for (int signalNumber : fatalSignals) signal(signalNumber, SIG_DFL);
}

bool IsRealDisplayDriver(const char* driver) {
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

}  // namespace

bool SdlStartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return IsRealDisplayDriver(SDL_GetCurrentVideoDriver());
    // Tried once: a second try would print the libraries' complaints again
    // and start another guardian for nothing.
    if (lifetime.videoFailed) return false;
    lifetime.videoFailed = true;
    // The driver, and whether modes are real, before SDL looks at any
    // display: SDL could crash on a compositor it cannot use.
    const SdlDisplayChoice choice = SdlChooseDisplay(SdlModeDisplay());
    SdlSetCurrentDisplay(choice);
    if (choice.refusal) {
        std::fprintf(stderr, "ERROR: No display to show the window on: %s.\n", choice.refusal);
        return false;
    }
    if (choice.driver) SDL_SetHint(SDL_HINT_VIDEODRIVER, choice.driver);
    // First, while the process has one thread and no X connection. Where
    // modes are only emulated there is no switch to undo, and on Wayland
    // no X connection to make at all.
    if (choice.guardian) X11StartGuardian();
    // The backend installs its own signal handlers (above).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A fullscreen window that loses the focus keeps drawing, as a window does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    ArmCleanup();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) {
        SdlNoteFailure("SDL_InitSubSystem");
        return false;
    }
    if (!IsRealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        return false;
    }
    // After SDL's video start, which sets a handler of its own that ends
    // the process through exit().
    XSetIOErrorHandler(OnDisplayLost);
    lifetime.videoFailed = false;
    return true;
}

int SdlPendingQuitSignal() { return lifetime.pendingQuitSignal; }

void SdlDisplayLost() {
    if (lifetime.pendingQuitSignal) DieBy(lifetime.pendingQuitSignal);
    static const char text[] = "ERROR: Lost The Display.\n";
    ssize_t written = write(STDERR_FILENO, text, sizeof text - 1);
    (void)written;
    _exit(kDisplayLostStatus);
}

void SdlAtExit(void (*cleanUp)()) {
    for (int i = 0; i < lifetime.cleanUpCount; ++i) {
        if (lifetime.cleanUps[i] == cleanUp) return;
    }
    if (lifetime.cleanUpCount < kMaxCleanUps) lifetime.cleanUps[lifetime.cleanUpCount++] = cleanUp;
}

void SdlShutdownEverything() {
    RunCleanUps();
    // An output the sound server holds is left to the process's end:
    // closing it could wait for a server that does not answer.
    if (SdlSoundOutputHeld()) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
    } else {
        SDL_Quit();
    }
    // The ordinary way out after a quit signal is done: end by that signal.
    if (lifetime.pendingQuitSignal) {
        std::fflush(nullptr);
        DieBy(lifetime.pendingQuitSignal);
    }
}

void ExitProcess(unsigned exitCode) {
    // The end of the show comes in the middle of a frame, with the GL
    // context current and work queued: tearing SDL down now would close the
    // display under the renderer's threads, and Mesa's software renderer
    // can then wait forever for one of them. The process is going, so only
    // what outlives it is undone: the screen mode.
    RunCleanUps();
    std::fflush(nullptr);
    if (lifetime.pendingQuitSignal) DieBy(lifetime.pendingQuitSignal);
    _exit((int)exitCode);
}
