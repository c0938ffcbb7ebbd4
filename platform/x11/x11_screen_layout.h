// The whole RandR layout of an X screen (its size, and every CRTC's mode,
// position, rotation and outputs), read and put back by the guardian
// (x11_guardian.cpp). Xlib and RandR alone: no SDL call.
//
// A mode switch changes one CRTC; the screen of a desktop with several
// monitors is their union, so "the desktop mode" is the whole layout, and
// putting it back is a sequence of steps the server must accept one by
// one: every lit CRTC lies inside the screen after each step, and an
// output is driven by one CRTC at a time. UndoShowMode chooses what to put
// back and PlanLayoutRestore works the steps out (x11_layout_plan.cpp); ReadScreenLayout and ApplyLayoutSteps speak
// to the server (x11_screen_layout.cpp). The plan needs no X server, so the
// tests hold it against a model of the server's checks.
#pragma once

const int kMaxLayoutCrtcs = 64;
const int kMaxCrtcOutputs = 16;

struct LayoutCrtc {
    unsigned long id;    // RandR's CRTC id
    unsigned long mode;  // RandR's mode id; 0: the CRTC is off
    int x, y;            // top-left corner on the screen, pixels
    int width, height;   // extent on the screen (the mode's size, rotated); 0 x 0 when off
    unsigned short rotation;
    int outputCount;
    unsigned long outputs[kMaxCrtcOutputs];
};

struct ScreenLayout {
    int width, height;      // the screen, pixels
    int widthMm, heightMm;  // its physical size as the server states it
    int crtcCount;
    LayoutCrtc crtcs[kMaxLayoutCrtcs];
};

// One request to the server: the screen's size, or one CRTC's whole state.
struct LayoutStep {
    bool screenSize;  // true: width, height and the millimetres; false: crtc
    int width, height, widthMm, heightMm;
    LayoutCrtc crtc;
};

// Room for every plan: two screen sizes, and a switch-off and a setting per CRTC.
const int kMaxLayoutSteps = 2 + 2 * kMaxLayoutCrtcs;

struct _XDisplay;  // Xlib's Display

// The layout of the display's default screen as it is now (the root
// window's size read afresh, the millimetres as the connection began);
// false without RandR 1.2 or with more CRTCs or outputs than fit.
bool ReadScreenLayout(_XDisplay* display, ScreenLayout* layout);

// Sends the steps in order, the server grabbed so no other client sees a
// layout in between, and waits until the server has handled them. A step
// the server refuses does not stop the ones after it.
void ApplyLayoutSteps(_XDisplay* display, const LayoutStep* steps, int count);

// True when the CRTC is exactly as recorded (the order of its outputs aside).
bool SameCrtcState(const LayoutCrtc& a, const LayoutCrtc& b);

// What to put back after the show has gone: `now`, with every CRTC that
// still runs the show's mode (lit at width x height, and away from its
// state before the switch) set back to its state in `beforeSwitch`.
// Nothing else changes: a CRTC the user set otherwise, switched on or off
// since the switch stays as it is, and so does one whose outputs another
// CRTC holds now. The screen gets its size from before the switch when
// nothing else changed; otherwise the size it has now, grown to hold every
// lit CRTC. Returns how many CRTCs are set back (0: nothing to do).
int UndoShowMode(const ScreenLayout& now, const ScreenLayout& beforeSwitch, int width, int height,
                 ScreenLayout* target);

// The steps from the layout now back to the recorded one, in an order the
// server accepts: CRTCs that hold an output another CRTC is to get are
// switched off first, the screen grows to hold both layouts, the CRTCs
// that differ take their recorded state, and the screen shrinks to its
// recorded size last. Nothing that is as recorded is touched; CRTCs that
// appeared since the recording are left alone. Returns the step count.
int PlanLayoutRestore(const ScreenLayout& now, const ScreenLayout& recorded, LayoutStep* steps);
