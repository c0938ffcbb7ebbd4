/* Frame times of the real show, taken from outside it: a library preloaded
 * into the show's process (LD_PRELOAD) that notes the moment of every
 * presented frame, every window creation and the first clock reading after
 * it (the show's time origin), one line each, into the file named by
 * AMBRELUNE_FRAME_LOG. The show itself is not changed and knows nothing of
 * it. Times are CLOCK_REALTIME nanoseconds, so that a script can compare
 * them with `date +%s%N` taken before the show started, followed by the CPU
 * time the process has used so far (all its threads), which a busy machine
 * disturbs far less.
 *
 *   S <ns> <cpu ns>   a frame was presented (SDL_GL_SwapWindow returned)
 *   W <ns> <cpu ns>   a window was created (SDL_CreateWindow returned)
 *   T <ns> <cpu ns>   the first clock reading after that window's creation
 *
 * and the steps of a start-up in between, each when its call returned:
 *
 *   V <ns> <cpu ns>   SDL's video started (SDL_InitSubSystem with video)
 *   G <ns> <cpu ns>   a GL context was created (SDL_GL_CreateContext)
 *   H <ns> <cpu ns>   a window was shown (SDL_ShowWindow)
 *   M <ns> <cpu ns>   music started playing (Mix_PlayMusic)
 *
 * and, on the show's own thread, each wait it asks for:
 *
 *   D <ns> <cpu ns> <ms>   SDL_Delay returned, having been asked for <ms>
 */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <fcntl.h>
#include <pthread.h>
#include <stdint.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
#include <unistd.h>

static int logFd = -2;
static int clockReadSinceWindow = 1;
static pthread_t windowThread;  // the thread that made the last window: the show's own
static int windowMade;

static void NoteWith(char what, long long extra) {
    if (logFd == -2) {
        const char* path = getenv("AMBRELUNE_FRAME_LOG");
        logFd = path ? open(path, O_WRONLY | O_CREAT | O_TRUNC | O_APPEND, 0644) : -1;
    }
    if (logFd < 0) return;
    struct timespec now, cpu;
    clock_gettime(CLOCK_REALTIME, &now);
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    char line[80];
    long long nowNs = (long long)now.tv_sec * 1000000000LL + now.tv_nsec;
    long long cpuNs = (long long)cpu.tv_sec * 1000000000LL + cpu.tv_nsec;
    int length = extra < 0 ? snprintf(line, sizeof line, "%c %lld %lld\n", what, nowNs, cpuNs)
                           : snprintf(line, sizeof line, "%c %lld %lld %lld\n", what, nowNs, cpuNs, extra);
    if (write(logFd, line, (size_t)length) < 0) logFd = -1;
}

static void Note(char what) { NoteWith(what, -1); }

void SDL_GL_SwapWindow(void* window) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
    real(window);
    Note('S');
}

void* SDL_CreateWindow(const char* title, int x, int y, int w, int h, uint32_t flags) {
    static void* (*real)(const char*, int, int, int, int, uint32_t);
    if (!real) real = (void* (*)(const char*, int, int, int, int, uint32_t))dlsym(RTLD_NEXT, "SDL_CreateWindow");
    void* window = real(title, x, y, w, h, flags);
    Note('W');
    windowThread = pthread_self();
    windowMade = 1;
    clockReadSinceWindow = 0;
    return window;
}

int SDL_InitSubSystem(uint32_t flags) {
    static int (*real)(uint32_t);
    if (!real) real = (int (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_InitSubSystem");
    int result = real(flags);
    if (flags & 0x20u) Note('V');  // SDL_INIT_VIDEO
    return result;
}

void* SDL_GL_CreateContext(void* window) {
    static void* (*real)(void*);
    if (!real) real = (void* (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_CreateContext");
    void* context = real(window);
    Note('G');
    return context;
}

void SDL_ShowWindow(void* window) {
    static void (*real)(void*);
    if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_ShowWindow");
    real(window);
    Note('H');
}

int Mix_PlayMusic(void* music, int loops) {
    static int (*real)(void*, int);
    if (!real) real = (int (*)(void*, int))dlsym(RTLD_NEXT, "Mix_PlayMusic");
    if (!real) return -1;
    int result = real(music, loops);
    Note('M');
    return result;
}

// The show's clock reads SDL's performance counter (its sound thread does
// too, to date what it mixes: only the window's thread counts), and once
// read SDL's millisecond ticks; either is the first clock reading.
static void NoteClockRead(void) {
    if (!clockReadSinceWindow && pthread_equal(pthread_self(), windowThread)) {
        clockReadSinceWindow = 1;
        Note('T');
    }
}

uint64_t SDL_GetTicks64(void) {
    static uint64_t (*real)(void);
    if (!real) real = (uint64_t(*)(void))dlsym(RTLD_NEXT, "SDL_GetTicks64");
    uint64_t ticks = real();
    NoteClockRead();
    return ticks;
}

uint64_t SDL_GetPerformanceCounter(void) {
    static uint64_t (*real)(void);
    if (!real) real = (uint64_t(*)(void))dlsym(RTLD_NEXT, "SDL_GetPerformanceCounter");
    uint64_t count = real();
    NoteClockRead();
    return count;
}

// The show's waits (the hold of a frame for its moment); SDL's own threads
// (the dummy sound driver's) wait too, and are left out.
void SDL_Delay(uint32_t ms) {
    static void (*real)(uint32_t);
    if (!real) real = (void (*)(uint32_t))dlsym(RTLD_NEXT, "SDL_Delay");
    real(ms);
    if (windowMade && pthread_equal(pthread_self(), windowThread)) NoteWith('D', (long long)ms);
}
