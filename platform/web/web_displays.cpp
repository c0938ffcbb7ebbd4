// Web backend of the desktop's displays: the page is the one display the
// show has, whatever screens the computer has around the browser.
#include "platform/displays.h"

void UseDisplay(int) {}

int CountDisplays() { return 1; }
