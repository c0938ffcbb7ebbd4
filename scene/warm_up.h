// Warming the renderer up after a start-up: it compiles each new
// combination of state on first use, which would otherwise lengthen the
// first frame of a later phase, and a phase whose still pictures need a
// kept layer of their own would make it in its first frame. The first
// frame goes out first, as soon as it can; the frames after it do the rest,
// one small step each, long before the second phase begins.
#pragma once

// Every start-up (a new rendering context): the steps begin again, after
// the next frame.
void StartWarmUp();

// One step of what is left, at the top of a frame just cleared. The first
// three frames after StartWarmUp draw the still pictures as passes, the
// kept layers held (kept_layer.h), the second and third preparing the
// first phase's layer (its storage, then its copy compiled on one pixel);
// the fourth makes that layer itself; then one step a frame until all is
// done. A step draws one later phase into a single pixel of the viewport
// (the kept layers left alone), or prepares or makes a later phase's kept
// layer, then clears; nothing moves,
// nothing shows, and the viewport, the frame time and the tunnel's angle
// are as they were. Needs the textures, the sprites, the quadrics and the
// overlays of the start-up in place.
void WarmUpStep();

// Program start: no step left (ResetScene, scene_reset.h).
void ResetWarmUp();
