// Warming the renderer up at start-up: it compiles each new combination of
// state on first use, which would otherwise lengthen the first frame of a
// phase.
#pragma once

// Draws one frame of every phase into a single pixel of the viewport, then
// clears it; nothing moves, nothing shows, and the viewport, the frame time
// and the tunnel's angle are as they were. Needs the textures, the sprites,
// the quadrics and the overlays of the start-up in place.
void WarmUpRenderer();
