// The largest picture of a mode's aspect inside an output (see the header).
#include "platform/picture_fit/picture_fit.h"

FittedPicture FitPicture(int outputWidth, int outputHeight, int pictureWidth, int pictureHeight) {
    FittedPicture fitted = {0, 0, outputWidth, outputHeight};
    if (pictureWidth <= 0 || pictureHeight <= 0) return fitted;
    // Integer arithmetic: no rounding drift between the two sides.
    if ((long long)outputWidth * pictureHeight > (long long)outputHeight * pictureWidth) {
        fitted.width = (int)((long long)outputHeight * pictureWidth / pictureHeight);
    } else {
        fitted.height = (int)((long long)outputWidth * pictureHeight / pictureWidth);
    }
    fitted.left = (outputWidth - fitted.width) / 2;
    fitted.top = (outputHeight - fitted.height) / 2;
    return fitted;
}
