// Progress bar and progress lines for the capture (see the header).
#include "capture/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

const char* activity = "";
uint32_t total = 0;
Clock::time_point startTime;
Clock::time_point lastDrawTime;
bool onTerminal = false;
bool barShown = false;
uint32_t nextLineAt = 0;  // frames done at which the next plain line is due

const double kRedrawSeconds = 0.2;
const int kBarCells = 30;

double SecondsSince(Clock::time_point then) { return std::chrono::duration<double>(Clock::now() - then).count(); }

void FormatDuration(double seconds, char* text, size_t size) {
    const long whole = long(seconds + 0.5);
    std::snprintf(text, size, "%ld:%02ld", whole / 60, whole % 60);
}

void Draw(uint32_t done) {
    const double elapsed = SecondsSince(startTime);
    const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    char left[32] = "--:--";
    if (fps > 0.0) FormatDuration((total - done) / fps, left, sizeof left);
    if (onTerminal) {
        char bar[kBarCells + 1];
        const int filled = total ? int(uint64_t(done) * kBarCells / total) : kBarCells;
        for (int i = 0; i < kBarCells; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kBarCells] = '\0';
        std::fprintf(stderr, "\r\033[K%s [%s] %u/%u frames  %.1f fps  %s left", activity, bar, done, total, fps,
                     left);
        barShown = true;
    } else {
        std::fprintf(stderr, "%s: %u/%u frames, %.1f fps, %s left\n", activity, done, total, fps, left);
    }
    std::fflush(stderr);
}

}  // namespace

void StartProgress(const char* what, uint32_t totalFrames) {
    activity = what;
    total = totalFrames;
    startTime = Clock::now();
    lastDrawTime = startTime;
    onTerminal = isatty(STDERR_FILENO) == 1;
    barShown = false;
    nextLineAt = total / 10;
    if (onTerminal) Draw(0);
}

void ReportProgress(uint32_t done) {
    if (onTerminal) {
        if (SecondsSince(lastDrawTime) < kRedrawSeconds) return;
        lastDrawTime = Clock::now();
        Draw(done);
        return;
    }
    if (done < nextLineAt || done >= total) return;
    Draw(done);
    nextLineAt = done + (total / 10 > 0 ? total / 10 : 1);
}

void EndProgress(uint32_t done) {
    if (onTerminal) Draw(done);
    if (barShown) std::fputc('\n', stderr);
    const double elapsed = SecondsSince(startTime);
    char took[32];
    FormatDuration(elapsed, took, sizeof took);
    std::fprintf(stderr, "%s: %u/%u frames in %s (%.1f fps)\n", activity, done, total, took,
                 elapsed > 0.0 ? done / elapsed : 0.0);
    barShown = false;
}
