// Whole-screen picture overlays: the two collages and the title card.
#pragma once

#include <cstdint>

struct OverlayAnchor {
    float x, y, z;  // eye units, before the overlay's own translation
};

extern OverlayAnchor overlayAnchors[3];
extern uint32_t anchorPhase;  // radians; 0 for the whole run

// Places the three anchors at (0, 0, 1.5); no GL.
void PlaceOverlayAnchors();
void DrawCollageOverlayA();
void DrawCollageOverlayB();
void DrawTitleOverlay();

// Puts the anchors back to program start (all zero) for tests.
void ResetOverlays();
