// Whole-screen picture overlays: the two collages and the title card.
#pragma once

#include <cstdint>

struct OverlayAnchor {
    float x, y, z;
};

extern OverlayAnchor overlayAnchors[3];
extern uint32_t anchorPhase;  // radians; 0 for the whole run

void PlaceOverlayAnchors();
void DrawCollageOverlayA();
void DrawCollageOverlayB();
void DrawTitleOverlay();
