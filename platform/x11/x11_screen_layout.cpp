// The RandR layout as the X server holds it: read, and set
// step by step (x11_screen_layout.h). RandR 1.2's per-CRTC requests; the
// resources are read without asking the server to probe its outputs, which
// on real hardware can take a second and is no business of a restore.
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include "platform/x11/x11_screen_layout.h"

namespace {

bool HasRandr12(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase)) return false;
    if (!XRRQueryVersion(display, &major, &minor)) return false;
    return major > 1 || (major == 1 && minor >= 2);
}

bool ReadCrtc(Display* display, XRRScreenResources* resources, RRCrtc id, LayoutCrtc* crtc) {
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, id);
    if (!info) return false;
    bool fits = info->noutput <= kMaxCrtcOutputs;
    if (fits) {
        crtc->id = id;
        crtc->mode = info->mode;
        crtc->x = info->x;
        crtc->y = info->y;
        crtc->width = info->mode ? (int)info->width : 0;
        crtc->height = info->mode ? (int)info->height : 0;
        crtc->rotation = info->rotation;
        crtc->outputCount = info->noutput;
        for (int i = 0; i < info->noutput; ++i) crtc->outputs[i] = info->outputs[i];
    }
    XRRFreeCrtcInfo(info);
    return fits;
}

}  // namespace

bool ReadScreenLayout(Display* display, ScreenLayout* layout) {
    if (!HasRandr12(display)) return false;
    Window root = DefaultRootWindow(display);
    // Xlib's own idea of the screen's size is the one it had when the
    // connection began; the root window's geometry is the server's now.
    Window rootOfRoot;
    int x, y;
    unsigned int width, height, border, depth;
    if (!XGetGeometry(display, root, &rootOfRoot, &x, &y, &width, &height, &border, &depth)) return false;
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    if (!resources) return false;
    bool whole = resources->ncrtc <= kMaxLayoutCrtcs;
    layout->width = (int)width;
    layout->height = (int)height;
    layout->widthMm = DisplayWidthMM(display, DefaultScreen(display));
    layout->heightMm = DisplayHeightMM(display, DefaultScreen(display));
    layout->crtcCount = 0;
    for (int i = 0; whole && i < resources->ncrtc; ++i) {
        whole = ReadCrtc(display, resources, resources->crtcs[i], &layout->crtcs[layout->crtcCount]);
        if (whole) ++layout->crtcCount;
    }
    XRRFreeScreenResources(resources);
    return whole;
}

void ApplyLayoutSteps(Display* display, const LayoutStep* steps, int count) {
    if (count == 0) return;
    Window root = DefaultRootWindow(display);
    XGrabServer(display);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, root);
    for (int i = 0; resources && i < count; ++i) {
        const LayoutStep& step = steps[i];
        if (step.screenSize) {
            XRRSetScreenSize(display, root, step.width, step.height, step.widthMm, step.heightMm);
            continue;
        }
        RROutput outputs[kMaxCrtcOutputs];
        for (int k = 0; k < step.crtc.outputCount; ++k) outputs[k] = step.crtc.outputs[k];
        XRRSetCrtcConfig(display, resources, step.crtc.id, CurrentTime, step.crtc.x, step.crtc.y, step.crtc.mode,
                         step.crtc.rotation, step.crtc.mode ? outputs : nullptr, step.crtc.outputCount);
    }
    if (resources) XRRFreeScreenResources(resources);
    XUngrabServer(display);
    XSync(display, False);
}
