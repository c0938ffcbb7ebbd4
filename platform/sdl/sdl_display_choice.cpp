// SDL2 backend, display choice: which video driver SDL is asked for and
// whether display modes are real or emulated (the table is in
// sdl_display_choice.h).
#include "platform/sdl/sdl_display_choice.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/sdl/sdl_probes.h"

namespace {

// The choice in force, and the words of a refusal it points to.
struct DisplayChoiceState {
    SdlDisplayChoice current;
    char refusal[256] = "";
};
DisplayChoiceState state;

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value && value[0] != '\0';
}

SdlDisplayChoice Wayland() {
    SdlDisplayChoice choice;
    choice.driver = "wayland";
    choice.emulatedModes = true;
    choice.keepWindow = true;
    choice.compositorPacedSwap = true;
    return choice;
}

// X11: real switches and the guardian, unless the server is Xwayland.
SdlDisplayChoice X11(const char* driver) {
    SdlDisplayChoice choice;
    choice.driver = driver;
    if (IsSet("DISPLAY") && SdlXServerIsXwayland()) choice.emulatedModes = true;
    else choice.guardian = true;
    return choice;
}

// The compositor's refusal, with what was asked or tried besides.
SdlDisplayChoice Refused(const char* why, const char* besides) {
    std::snprintf(state.refusal, sizeof state.refusal, "%s%s", why, besides);
    SdlDisplayChoice choice;
    choice.refusal = state.refusal;
    return choice;
}

}  // namespace

// The index does not change the choice yet: a compositor or an X server
// serves all its outputs alike, and each is emulated or switched alike.
SdlDisplayChoice SdlChooseDisplay(int /*displayIndex*/) {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    if (asked && asked[0] != '\0') {
        if (std::strcmp(asked, "wayland") == 0) {
            const char* refusal = SdlWaylandRefusal();
            return refusal ? Refused(refusal, " (SDL_VIDEODRIVER=wayland)") : Wayland();
        }
        if (std::strcmp(asked, "x11") == 0) return X11(nullptr);
        return SdlDisplayChoice();  // SDL's own word on any other driver
    }
    const char* waylandRefusal = nullptr;
    if (IsSet("WAYLAND_DISPLAY")) {
        waylandRefusal = SdlWaylandRefusal();
        if (!waylandRefusal) return Wayland();
    }
    // Named, so SDL does not go on to a Wayland compositor it could crash on.
    if (IsSet("DISPLAY")) return X11("x11");
    if (waylandRefusal) return Refused(waylandRefusal, ", and no X display is set (DISPLAY)");
    // Neither: SDL finds only its invisible drivers, which the show refuses.
    SdlDisplayChoice neither;
    neither.guardian = true;
    return neither;
}

const SdlDisplayChoice& SdlCurrentDisplay() { return state.current; }

void SdlSetCurrentDisplay(const SdlDisplayChoice& choice) { state.current = choice; }
