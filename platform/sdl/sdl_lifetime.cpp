// SDL2 backend, process lifetime: stands in for the multimedia timer and
// for process exit, and makes sure that every way out of the process (the
// end of the show, a return from main, a fatal signal) puts the desktop
// display mode back and closes the audio device. On X11 nothing else would
// restore a changed screen mode.
#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <cstring>

#include "platform/clock.h"
#include "platform/process.h"
#include "platform/sdl/sdl_backend.h"

namespace {

bool cleanupArmed = false;
volatile sig_atomic_t shuttingDown = 0;

const int fatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};

// Not async-signal-safe, but the process is going anyway: a screen left in
// the show's mode is worse than a clean-up that may not finish.
void OnFatalSignal(int signalNumber) {
    if (!shuttingDown) {
        shuttingDown = 1;
        SdlShutdownEverything();
    }
    std::signal(signalNumber, SIG_DFL);
    std::raise(signalNumber);
}

void ArmCleanup() {
    if (cleanupArmed) return;
    cleanupArmed = true;
    std::atexit(SdlShutdownEverything);
    for (int signalNumber : fatalSignals) std::signal(signalNumber, OnFatalSignal);
}

bool IsRealDisplayDriver(const char* driver) {
    return driver && std::strcmp(driver, "offscreen") != 0 && std::strcmp(driver, "dummy") != 0 &&
           std::strcmp(driver, "evdev") != 0;
}

}  // namespace

bool SdlStartVideo() {
    if (SDL_WasInit(SDL_INIT_VIDEO)) return IsRealDisplayDriver(SDL_GetCurrentVideoDriver());
    // The backend installs its own signal handlers (above).
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    // A fullscreen window that loses the focus keeps drawing, as a window does.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    ArmCleanup();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER) != 0) return false;
    if (!IsRealDisplayDriver(SDL_GetCurrentVideoDriver())) {
        SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS | SDL_INIT_TIMER);
        return false;
    }
    return true;
}

void SdlShutdownEverything() {
    SdlRestoreDesktopMode();
    SdlCloseAudio();
    SDL_Quit();
}

uint32_t timeGetTime() {
    // SDL counts from its own start; only differences matter to the show.
    return (uint32_t)SDL_GetTicks64();
}

void ExitProcess(unsigned exitCode) {
    SdlShutdownEverything();
    std::exit((int)exitCode);
}
