/* What a viewer of the real show sees, and when: a library preloaded into
 * the show's process (LD_PRELOAD) that reads the picture of every frame
 * just before it is presented and notes, once the swap has returned, its
 * moment and a coarse signature of it, into the file named by
 * AMBRELUNE_SWAP_LOG. The show is not changed and knows nothing of it:
 * the music-sync test tells the phases apart by these pictures alone.
 *
 *   W <ns>                          a window was created (SDL_CreateWindow)
 *   S <ns> <width> <height> <v>...  a frame was presented
 *
 * Times are CLOCK_MONOTONIC nanoseconds, the clock the test's sound
 * recorder stamps its samples with. The signature is the mean red, green
 * and blue (0-255) of each cell of a grid of kColumns x kRows cells over
 * the middle half of the picture's height, where the band between the
 * letterbox bars lies at any size; row by row from the top, cell by cell
 * from the left. Reading the picture delays each swap by about a
 * millisecond on Mesa's software renderer.
 */
#define _GNU_SOURCE
#include <GL/gl.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

enum { kColumns = 8, kRows = 4, kMaxWidth = 4096, kMaxRows = 2048 };

static struct {
    int logFd;  // -2 before the first note
    unsigned char pixels[kMaxWidth * kMaxRows * 4];
    long long sums[kRows][kColumns][3];
    long long counts[kRows][kColumns];
} state = {.logFd = -2};

static long long NowNs(void) {
    struct timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    return (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
}

static void Write(const char* text, int length) {
    if (state.logFd == -2) {
        const char* path = getenv("AMBRELUNE_SWAP_LOG");
        state.logFd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644) : -1;
    }
    if (state.logFd >= 0 && write(state.logFd, text, (size_t)length) < 0) state.logFd = -1;
}

// The grid's means of the back buffer into `line`; its length, or 0 when
// there is no picture to read.
static int Signature(char* line, int size, int* width, int* height) {
    static void (*readPixels)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*);
    static void (*getIntegers)(GLenum, GLint*);
    static void (*pixelStore)(GLenum, GLint);
    if (!readPixels) {
        readPixels =
            (void (*)(GLint, GLint, GLsizei, GLsizei, GLenum, GLenum, void*))dlsym(RTLD_DEFAULT, "glReadPixels");
        getIntegers = (void (*)(GLenum, GLint*))dlsym(RTLD_DEFAULT, "glGetIntegerv");
        pixelStore = (void (*)(GLenum, GLint))dlsym(RTLD_DEFAULT, "glPixelStorei");
        if (!readPixels || !getIntegers || !pixelStore) return 0;
    }
    GLint viewport[4] = {0, 0, 0, 0};
    getIntegers(GL_VIEWPORT, viewport);
    int w = viewport[2], h = viewport[3];
    int top = h / 4, rows = h / 2;  // the middle half, from the bottom row up in GL's terms
    if (w <= 0 || w > kMaxWidth || rows <= 0 || rows > kMaxRows) return 0;
    pixelStore(GL_PACK_ALIGNMENT, 1);
    readPixels(viewport[0], viewport[1] + top, w, rows, GL_RGBA, GL_UNSIGNED_BYTE, state.pixels);
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c) {
            state.counts[r][c] = 0;
            for (int k = 0; k < 3; ++k) state.sums[r][c][k] = 0;
        }
    for (int y = 0; y < rows; ++y) {
        int cellRow = kRows - 1 - y * kRows / rows;  // GL's rows count from the bottom
        const unsigned char* p = state.pixels + (size_t)y * w * 4;
        for (int x = 0; x < w; ++x, p += 4) {
            int cellColumn = x * kColumns / w;
            for (int k = 0; k < 3; ++k) state.sums[cellRow][cellColumn][k] += p[k];
            ++state.counts[cellRow][cellColumn];
        }
    }
    int length = 0;
    for (int r = 0; r < kRows; ++r)
        for (int c = 0; c < kColumns; ++c)
            for (int k = 0; k < 3; ++k)
                length += snprintf(line + length, (size_t)(size - length), " %lld",
                                   state.sums[r][c][k] / (state.counts[r][c] ? state.counts[r][c] : 1));
    *width = w;
    *height = h;
    return length;
}

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    char cells[kRows * kColumns * 3 * 4 + 1];
    int width = 0, height = 0;
    int length = Signature(cells, sizeof cells, &width, &height);
    real(window);
    if (length == 0) return;
    char line[sizeof cells + 64];
    int total = snprintf(line, sizeof line, "S %lld %d %d%s\n", NowNs(), width, height, cells);
    Write(line, total);
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags) {
    static void* (*real)(const char*, int, int, int, int, uint32_t);
    if (!real) real = (void* (*)(const char*, int, int, int, int, uint32_t))dlsym(RTLD_NEXT, "SDL_CreateWindow");
    void* window = real(title, x, y, w, h, flags);
    char line[64];
    Write(line, snprintf(line, sizeof line, "W %lld\n", NowNs()));
    return window;
}
