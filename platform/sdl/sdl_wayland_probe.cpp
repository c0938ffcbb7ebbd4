// SDL2 backend, Wayland probe: asks the compositor which globals it offers
// before SDL's Wayland driver sees it. SDL 2.26 crashes inside SDL_Init on a
// compositor without a seat, and fails later without the others, so the
// show checks first and takes another way (or says why it cannot).
//
// The probe waits a bounded time for the compositor's answer: a compositor
// that does not answer is one the show cannot use either.
#include <wayland-client.h>

#include <poll.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_probes.h"

namespace {

const int kAnswerWaitMs = 3000;

// The globals SDL's Wayland driver needs for a GL window the show can use:
// a surface, a desktop window role, shared-memory buffers (cursor and
// decorations), an output to be fullscreen on, and a seat for the keys.
struct NeededGlobal {
    const char* interface;
    const char* refusal;
};
const NeededGlobal kNeededGlobals[] = {
    {"wl_compositor", "the Wayland compositor offers no wl_compositor"},
    {"xdg_wm_base", "the Wayland compositor offers no xdg_wm_base (desktop windows)"},
    {"wl_shm", "the Wayland compositor offers no wl_shm"},
    {"wl_output", "the Wayland compositor has no output (screen)"},
    {"wl_seat", "the Wayland compositor has no seat (no keyboard)"},
};
const int kNeededCount = sizeof kNeededGlobals / sizeof kNeededGlobals[0];

// What one probe has heard so far; each probe starts it anew.
struct ProbeState {
    bool offered[kNeededCount] = {};
    bool answered = false;
};
ProbeState probe;

void OnGlobal(void*, wl_registry*, uint32_t, const char* interface, uint32_t) {
    for (int i = 0; i < kNeededCount; ++i) {
        if (std::strcmp(interface, kNeededGlobals[i].interface) == 0) probe.offered[i] = true;
    }
}

void OnGlobalRemove(void*, wl_registry*, uint32_t) {}

const wl_registry_listener kRegistryListener = {OnGlobal, OnGlobalRemove};

void OnSyncDone(void*, wl_callback*, uint32_t) { probe.answered = true; }

const wl_callback_listener kSyncListener = {OnSyncDone};

// Dispatches until the sync request is answered, the connection fails or
// the wait runs out.
int64_t NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (int64_t)now.tv_sec * 1000 + now.tv_nsec / 1000000;
}

bool AwaitAnswer(wl_display* display) {
    const int64_t deadline = NowMs() + kAnswerWaitMs;
    while (!probe.answered) {
        if (wl_display_dispatch_pending(display) < 0) return false;
        if (probe.answered) break;
        while (wl_display_prepare_read(display) != 0) {
            if (wl_display_dispatch_pending(display) < 0) return false;
        }
        if (wl_display_flush(display) < 0 && errno != EAGAIN) {
            wl_display_cancel_read(display);
            return false;
        }
        pollfd fd = {wl_display_get_fd(display), POLLIN, 0};
        int64_t leftMs = deadline - NowMs();
        int polled = leftMs > 0 ? poll(&fd, 1, (int)leftMs) : 0;
        if (polled <= 0) {
            wl_display_cancel_read(display);
            if (polled < 0 && errno == EINTR) continue;
            return false;  // no answer in time
        }
        if (wl_display_read_events(display) < 0) return false;
    }
    return true;
}

}  // namespace

const char* SdlWaylandRefusal() {
    // A socket handed over by the parent can be taken only once: it is
    // SDL's, not the probe's.
    if (std::getenv("WAYLAND_SOCKET")) return nullptr;
    wl_display* display = wl_display_connect(nullptr);
    if (!display) return "no Wayland compositor answers at WAYLAND_DISPLAY";
    probe = ProbeState{};
    wl_registry* registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &kRegistryListener, nullptr);
    wl_callback* sync = wl_display_sync(display);
    wl_callback_add_listener(sync, &kSyncListener, nullptr);
    bool ok = AwaitAnswer(display);
    wl_callback_destroy(sync);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    if (!ok) return "the Wayland compositor at WAYLAND_DISPLAY does not answer";
    for (int i = 0; i < kNeededCount; ++i) {
        if (!probe.offered[i]) return kNeededGlobals[i].refusal;
    }
    return nullptr;
}
