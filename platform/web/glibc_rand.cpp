// glibc's rand() (see glibc_rand.h): an additive lagged-Fibonacci generator.
// With r[0] the seed, r[1..30] each 16807 times the one before modulo
// 2^31 - 1, and r[31..33] copies of r[0..2], every further word is
// r[i] = r[i - 31] + r[i - 3] modulo 2^32; the k-th result is r[344 + k]
// shifted right by one.
#include "platform/web/glibc_rand.h"

#include <cstdint>

namespace {

constexpr int kWords = 34;  // r[i - 34] is the oldest word still kept
constexpr int kFirstResult = 344;

// The generator: one struct, so a seed starts it anew in one assignment.
struct GeneratorState {
    uint32_t words[kWords] = {};
    int index = 0;  // i of the next word r[i]
    bool seeded = false;
};
GeneratorState generator;

uint32_t Step() {
    const uint32_t value =
        generator.words[(generator.index - 31) % kWords] + generator.words[(generator.index - 3) % kWords];
    generator.words[generator.index % kWords] = value;
    ++generator.index;
    // Only the position modulo kWords matters; keep i from growing unbounded
    // while staying at or above 34, where both lags are in reach.
    if (generator.index == 2 * kWords) generator.index = kWords;
    return value;
}

}  // namespace

void SeedGlibcRand(unsigned seed) {
    // Signed 32-bit arithmetic, as glibc's: a seed of 2^31 or more is negative.
    int32_t word = seed == 0 ? 1 : int32_t(seed);
    generator.words[0] = uint32_t(word);
    for (int i = 1; i < 31; ++i) {
        // 16807 x modulo 2^31 - 1 without overflow (Schrage's method).
        const int32_t high = word / 127773, low = word % 127773;
        word = 16807 * low - 2836 * high;
        if (word < 0) word += 2147483647;
        generator.words[i] = uint32_t(word);
    }
    for (int i = 31; i < kWords; ++i) generator.words[i] = generator.words[i - 31];
    generator.index = kWords;
    generator.seeded = true;
    for (int i = kWords; i < kFirstResult; ++i) Step();
}

int NextGlibcRand() {
    if (!generator.seeded) SeedGlibcRand(1);
    return int(Step() >> 1);
}
