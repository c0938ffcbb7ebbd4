// The plan that puts a recorded RandR layout back: which
// requests, in which order (x11_screen_layout.h). Plain arithmetic on the
// two layouts; it speaks to no server.
#include "platform/x11/x11_screen_layout.h"

namespace {

bool HoldsOutput(const LayoutCrtc& crtc, unsigned long output) {
    for (int i = 0; i < crtc.outputCount; ++i) {
        if (crtc.outputs[i] == output) return true;
    }
    return false;
}

const LayoutCrtc* FindCrtc(const ScreenLayout& layout, unsigned long id) {
    for (int i = 0; i < layout.crtcCount; ++i) {
        if (layout.crtcs[i].id == id) return &layout.crtcs[i];
    }
    return nullptr;
}

// Whether the CRTC now drives an output that its recorded state does not:
// that output may be due on another CRTC, which the server would refuse
// while this one still holds it.
bool HoldsForeignOutput(const LayoutCrtc& now, const LayoutCrtc& recorded) {
    if (now.mode == 0) return false;
    for (int i = 0; i < now.outputCount; ++i) {
        if (!HoldsOutput(recorded, now.outputs[i])) return true;
    }
    return false;
}

int Larger(int a, int b) { return a > b ? a : b; }

// Millimetres for a size the screen has only for a moment, at the
// recorded resolution; the server refuses 0.
int ScaledMm(int mm, int pixels, int recordedPixels) {
    if (recordedPixels <= 0) return mm > 0 ? mm : 1;
    long scaled = (long)mm * pixels / recordedPixels;
    return scaled > 0 ? (int)scaled : 1;
}

LayoutStep ScreenStep(int width, int height, int widthMm, int heightMm) {
    LayoutStep step = {};
    step.screenSize = true;
    step.width = width;
    step.height = height;
    step.widthMm = widthMm;
    step.heightMm = heightMm;
    return step;
}

LayoutStep CrtcStep(const LayoutCrtc& crtc) {
    LayoutStep step = {};
    step.crtc = crtc;
    return step;
}

}  // namespace

bool SameCrtcState(const LayoutCrtc& a, const LayoutCrtc& b) {
    if (a.mode != b.mode || a.outputCount != b.outputCount) return false;
    // An unlit CRTC has no place or rotation worth keeping.
    if (a.mode == 0) return true;
    if (a.x != b.x || a.y != b.y || a.rotation != b.rotation) return false;
    for (int i = 0; i < a.outputCount; ++i) {
        if (!HoldsOutput(b, a.outputs[i])) return false;
    }
    return true;
}

int UndoShowMode(const ScreenLayout& now, const ScreenLayout& beforeSwitch, int width, int height,
                 ScreenLayout* target) {
    *target = now;
    bool setBack[kMaxLayoutCrtcs] = {};
    int count = 0;
    for (int i = 0; i < now.crtcCount; ++i) {
        const LayoutCrtc& crtc = now.crtcs[i];
        const LayoutCrtc* was = FindCrtc(beforeSwitch, crtc.id);
        setBack[i] =
            crtc.mode != 0 && crtc.width == width && crtc.height == height && was && !SameCrtcState(crtc, *was);
    }
    // An output that another CRTC, left as it is, drives now cannot go back
    // to its CRTC: the user gave it away.
    for (int i = 0; i < now.crtcCount; ++i) {
        if (!setBack[i]) continue;
        const LayoutCrtc& was = *FindCrtc(beforeSwitch, now.crtcs[i].id);
        for (int k = 0; k < now.crtcCount && setBack[i]; ++k) {
            if (k == i || setBack[k] || now.crtcs[k].mode == 0) continue;
            for (int o = 0; o < was.outputCount; ++o) {
                if (HoldsOutput(now.crtcs[k], was.outputs[o])) setBack[i] = false;
            }
        }
    }
    bool othersAsBefore = true;
    for (int i = 0; i < now.crtcCount; ++i) {
        if (setBack[i]) {
            target->crtcs[i] = *FindCrtc(beforeSwitch, now.crtcs[i].id);
            ++count;
            continue;
        }
        const LayoutCrtc* was = FindCrtc(beforeSwitch, now.crtcs[i].id);
        if (!was || !SameCrtcState(now.crtcs[i], *was)) othersAsBefore = false;
    }
    if (count == 0) return 0;
    if (othersAsBefore && now.crtcCount == beforeSwitch.crtcCount) {
        target->width = beforeSwitch.width;
        target->height = beforeSwitch.height;
        target->widthMm = beforeSwitch.widthMm;
        target->heightMm = beforeSwitch.heightMm;
        return count;
    }
    // The user changed something too: the screen as it is, grown where a
    // CRTC set back would lie outside it.
    for (int i = 0; i < target->crtcCount; ++i) {
        const LayoutCrtc& crtc = target->crtcs[i];
        if (crtc.mode == 0) continue;
        target->width = Larger(target->width, crtc.x + crtc.width);
        target->height = Larger(target->height, crtc.y + crtc.height);
    }
    target->widthMm = ScaledMm(now.widthMm, target->width, now.width);
    target->heightMm = ScaledMm(now.heightMm, target->height, now.height);
    return count;
}

int PlanLayoutRestore(const ScreenLayout& now, const ScreenLayout& recorded, LayoutStep* steps) {
    int count = 0;
    for (int i = 0; i < recorded.crtcCount; ++i) {
        const LayoutCrtc* current = FindCrtc(now, recorded.crtcs[i].id);
        if (current && !SameCrtcState(*current, recorded.crtcs[i]) &&
            HoldsForeignOutput(*current, recorded.crtcs[i])) {
            LayoutCrtc off = *current;
            off.mode = 0;
            off.width = off.height = 0;
            off.outputCount = 0;
            steps[count++] = CrtcStep(off);
        }
    }
    // Room for the CRTCs as they are and as they were: a CRTC outside the
    // screen is refused, and a screen smaller than a lit CRTC is too.
    int width = Larger(now.width, recorded.width);
    int height = Larger(now.height, recorded.height);
    if (width != now.width || height != now.height) {
        steps[count++] = ScreenStep(width, height, ScaledMm(recorded.widthMm, width, recorded.width),
                                    ScaledMm(recorded.heightMm, height, recorded.height));
    }
    for (int i = 0; i < recorded.crtcCount; ++i) {
        const LayoutCrtc& was = recorded.crtcs[i];
        const LayoutCrtc* current = FindCrtc(now, was.id);
        if (!current || SameCrtcState(*current, was)) continue;
        if (was.mode == 0 && HoldsForeignOutput(*current, was)) continue;  // switched off above
        steps[count++] = CrtcStep(was);
    }
    if (width != recorded.width || height != recorded.height) {
        steps[count++] = ScreenStep(recorded.width, recorded.height, recorded.widthMm, recorded.heightMm);
    }
    return count;
}
