// The sequence of glibc's rand(): the show's first sprite field is drawn
// from the unseeded generator, so a C library with another generator (the
// web's) would place every sprite elsewhere than the Linux show and its
// capture do. Named apart from rand() so the native tests can hold it
// against glibc's own.
#pragma once

// srand(): the sequence of that seed (0 gives that of 1, as in glibc).
void SeedGlibcRand(unsigned seed);
// rand(): 0 to 2^31 - 1. Before any seed, the sequence of seed 1.
int NextGlibcRand();
