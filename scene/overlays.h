// Whole-screen picture overlays: the two collages and the title card.
#pragma once

struct OverlayAnchor {
    float x, y, z;  // eye units, before the overlay's own translation
};

// The anchors: all zero at program start, placed by every start-up.
struct OverlayState {
    OverlayAnchor anchors[3] = {};
};
extern OverlayState overlayState;

// Places the three anchors at (0, 0, 1.5); no GL.
void PlaceOverlayAnchors();
void DrawCollageOverlayA();
void DrawCollageOverlayB();
void DrawTitleOverlay();

// The anchors back to program start (ResetScene, scene_reset.h).
void ResetOverlays();
