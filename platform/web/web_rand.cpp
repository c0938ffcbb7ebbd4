// The C library's rand() and srand() for the web build, with glibc's
// sequence (glibc_rand.h says why). They stand in for the web C library's
// own; only the web build links this file.
#include <cstdlib>

#include "platform/web/glibc_rand.h"

extern "C" {

int rand(void) { return NextGlibcRand(); }

void srand(unsigned seed) { SeedGlibcRand(seed); }

}  // extern "C"
