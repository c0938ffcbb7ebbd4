// The fit of an emulated mode's picture to the output that shows it, shared
// by the SDL backend (a mode the screen cannot switch to, drawn scaled) and
// the web page (the canvas inside the page). Plain arithmetic, no window
// system. Nothing above platform/ includes this.
#pragma once

// How a screen shows a mode it cannot switch to: the largest rectangle of
// the picture's aspect inside the output, centred, in whole pixels (the
// margins on the two sides differ by one at most).
struct FittedPicture {
    int left, top, width, height;
};
FittedPicture FitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight);
