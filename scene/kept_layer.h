// Kept layers: the light of routines that add the same light every frame
// (the collages, the title card), drawn by their own passes onto black once
// per rendering context and drawing region, kept in a texture, and added to
// each frame as one 1:1 quad.
//
// Why the picture stays the same: every pass adds its colour with a
// saturating sum, and saturating sums of non-negative values do not depend
// on how they are grouped. So the frame plus the passes drawn onto black
// equals the frame with the passes drawn into it, in alpha too (the layer
// is made on a clear alpha of 0), as long as each sum is rounded to the
// frame's 8 bits the same way. The layer is held in a texture of 8 bits
// per channel (GL_RGBA8, checked; a context that gives fewer or more bits
// draws the passes instead; alpha may be missing where the frame keeps
// none).
//
// To the byte on Mesa's llvmpipe, the renderer the show is tested on: it
// blends in 8-bit integers. A renderer that blends in floating point and
// rounds after each pass need not be exact: on Mesa's softpipe a frame
// with the layer differs from the frame with the passes by up to 3 of 255
// in a channel, where one rounding of the layer's sum stands for several
// of the passes'.
#pragma once

constexpr int kKeptLayerCount = 3;

// Routines whose passes add light that never moves, drawn in this order,
// and the kept layer that holds them (0 to kKeptLayerCount - 1, one per set
// of routines).
struct StillRoutines {
    int layer;
    int count;
    void (*routines[2])();
};

// Makes the layer for the routines when what it holds was not made in this
// context for this viewport, drawing band (the scissor box while the
// scissor test is on), projection and texture table. It draws the routines
// into the band, so it needs the band as a fresh clear leaves it: call it
// before anything else is drawn in the frame. The band is cleared again
// afterwards. Nothing happens when the layer is up to date.
void MakeKeptLayerIfStale(const StillRoutines& still);

// The costly parts of a layer's first making, each on its own: the
// texture's storage for the current band (what MakeKeptLayerIfStale would
// allocate), and, with `copyOnePixel`, one pixel of the frame copied into
// it, which has the renderer compile its copy (by far the costliest part
// of the first layer in a context). The layer is not made: the frame is
// left as it was, and MakeKeptLayerIfStale later finds the storage ready.
// Nothing happens while held.
void PrepareKeptLayer(const StillRoutines& still, bool copyOnePixel);

// Adds the routines' light to the frame: the kept layer when it could be
// made, else the routines' own passes. With the layer it leaves blending
// off, the depth test on, the layer's texture bound, the colour white and
// the model-view matrix current at the identity.
void AddStillLight(const StillRoutines& still);

// A new rendering context: the layers of the earlier one went with it.
// Runs in every start-up, before the first drawing.
void ForgetKeptLayers();

// While held, no layer is made or changed, and AddStillLight draws the
// routines' passes: for drawing that must leave the layers as they are
// (the warm-up's one pixel).
void HoldKeptLayers(bool hold);

// For tests: whether the last AddStillLight added a kept layer (rather than
// drawing the passes); and, while refused, the layers are never made, as on
// a context without a texture large enough for the band.
bool KeptLayerAdded();
void RefuseKeptLayers(bool refuse);

// Program start: no layer, nothing held or refused (ResetScene,
// scene_reset.h).
void ResetKeptLayers();
