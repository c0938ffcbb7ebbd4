// The show's viewport and perspective for a client size in pixels.
#pragma once

// Sets the viewport to width x height (a height of 0 counts as 1) and a
// 45-degree perspective for that aspect, then leaves the model-view matrix
// current and at the identity. Acts on the current context.
void ResizeScene(int width, int height);
