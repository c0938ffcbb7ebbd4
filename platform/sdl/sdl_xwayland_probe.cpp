// SDL2 backend, Xwayland probe: tells an X server run by a Wayland
// compositor from one that owns its screens. Xwayland names its RandR
// outputs XWAYLAND0, XWAYLAND1 ...; its mode changes are only pretended to
// the client that asks, so the show emulates its modes there instead.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

#include "platform/sdl/sdl_probes.h"

bool SdlXServerIsXwayland() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    bool xwayland = false;
    int eventBase = 0, errorBase = 0;
    if (XRRQueryExtension(display, &eventBase, &errorBase)) {
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
        for (int i = 0; resources && i < resources->noutput && !xwayland; ++i) {
            XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
            if (output && std::strncmp(output->name, "XWAYLAND", 8) == 0) xwayland = true;
            if (output) XRRFreeOutputInfo(output);
        }
        if (resources) XRRFreeScreenResources(resources);
    }
    XCloseDisplay(display);
    return xwayland;
}
