// The picture overlays.
#include "scene/overlays.h"

OverlayAnchor overlayAnchors[3];
uint32_t anchorPhase = 0;

void PlaceOverlayAnchors() {}
void DrawCollageOverlayA() {}
void DrawCollageOverlayB() {}
void DrawTitleOverlay() {}
