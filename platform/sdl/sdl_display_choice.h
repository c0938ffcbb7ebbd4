// Internal to the SDL2 backend: which video driver the show runs on and
// whether its display modes are real or emulated, decided once before SDL's
// video starts. Nothing outside platform/sdl/ includes this.
//
// The choices, in the order they are tried:
//
//   SDL_VIDEODRIVER set     that driver (the user's word wins); "wayland"
//                           is still probed, and a compositor that cannot
//                           be used is refused with a message, not a crash
//   WAYLAND_DISPLAY set     "wayland", when the compositor answers and
//                           offers what SDL needs (probe below)
//   DISPLAY set             "x11"
//   neither                 none: the show refuses to run unseen
//
//   driver                  display modes
//   wayland                 emulated: Wayland clients cannot switch them
//   x11 on Xwayland         emulated: Xwayland only pretends a switch, and
//                           handing a pretended mode back can crash it
//   x11 elsewhere           real RandR switches, undone by the guardian
//
//   On Wayland one SDL window serves the whole run (sdl_reused_window.h):
//   SDL 2.26 cannot destroy a decorated Wayland window safely. And the swap
//   waits for the compositor's frame callback, so the show draws no more
//   frames than the output shows; SDL gives up waiting after ten of the
//   output's frames, so a hidden window still draws, slowly, and the show
//   still ends on time.
//
// Emulated modes are granted without touching the screen; the window covers
// the output and the picture of the mode's size is scaled uniformly onto it,
// centred, black around it (sdl_mode_emulation.cpp).
#pragma once

// Each choice sets by name what differs from these: SDL picks its driver,
// modes are switched for real, and nothing else.
struct SdlDisplayChoice {
    // SDL's video driver to ask for; null: SDL picks (its own drivers).
    const char* driver = nullptr;
    // Modes granted without a switch, the picture scaled to the output.
    bool emulatedModes = false;
    // Real switches happen: start the guardian that undoes them.
    bool guardian = false;
    // The window is reshaped on F1, never destroyed before the end.
    bool keepWindow = false;
    // Swap interval 1: the compositor's frame callback paces the swap.
    bool compositorPacedSwap = false;
    // Why no display can be used; null when one can.
    const char* refusal = nullptr;
};

// Decides for the display with that index (0: the first) from the
// environment, probing the Wayland compositor and the X server as needed.
// Opens no connection that outlives the call, and starts no thread.
SdlDisplayChoice SdlChooseDisplay(int displayIndex);

// The choice SdlStartVideo made (all false and null before it).
const SdlDisplayChoice& SdlCurrentDisplay();
void SdlSetCurrentDisplay(const SdlDisplayChoice& choice);
