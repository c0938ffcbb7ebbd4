// Progress bar and progress lines for the capture (see the header).
#include "capture/progress.h"

#include <unistd.h>

#include <chrono>
#include <cstdio>

namespace {

using Clock = std::chrono::steady_clock;

// State of the one run in progress; StartProgress sets it afresh, so runs can follow one another
// but not overlap.
struct ProgressState {
    const char* activity = "";
    uint32_t total = 0;
    Clock::time_point start;
    Clock::time_point lastDraw;
    bool onTerminal = false;
    bool barShown = false;
    uint32_t nextLineAt = 0;  // frames done at which the next plain line is due
};
ProgressState progressState;

const double kRedrawSeconds = 0.2;
const int kBarCells = 30;

double SecondsSince(Clock::time_point then) { return std::chrono::duration<double>(Clock::now() - then).count(); }

void FormatDuration(double seconds, char* text, size_t size) {
    // Rounds to the nearest second before splitting, so 59.6 gives 1:00 and not 0:60. Minutes do
    // not roll over into hours: 3661 s reads 61:01.
    const long whole = long(seconds + 0.5);
    std::snprintf(text, size, "%ld:%02ld", whole / 60, whole % 60);
}

void Draw(uint32_t done) {
    const double elapsed = SecondsSince(progressState.start);
    const double fps = elapsed > 0.0 ? done / elapsed : 0.0;
    char left[32] = "--:--";
    // Time left assumes the average rate so far; with no frame done there is no rate and the
    // dashes stay. The subtraction is unsigned, so done must not exceed total.
    if (fps > 0.0) FormatDuration((progressState.total - done) / fps, left, sizeof left);
    if (progressState.onTerminal) {
        char bar[kBarCells + 1];
        // Widened to 64 bits so the product cannot overflow. 645 of 2580 frames fill 7 of the 30
        // cells, rounded down; a total of 0 shows a full bar.
        const int filled = progressState.total ? int(uint64_t(done) * kBarCells / progressState.total) : kBarCells;
        for (int i = 0; i < kBarCells; ++i) bar[i] = i < filled ? '#' : '.';
        bar[kBarCells] = '\0';
        // Returns to the start of the line and erases it, so a shorter text leaves no remains of a
        // longer one.
        std::fprintf(stderr, "\r\033[K%s [%s] %u/%u frames  %.1f fps  %s left", progressState.activity, bar, done,
                     progressState.total, fps, left);
        progressState.barShown = true;
    } else {
        std::fprintf(stderr, "%s: %u/%u frames, %.1f fps, %s left\n", progressState.activity, done,
                     progressState.total, fps, left);
    }
    std::fflush(stderr);
}

}  // namespace

void StartProgress(const char* what, uint32_t totalFrames) {
    progressState.activity = what;
    progressState.total = totalFrames;
    progressState.start = Clock::now();
    progressState.lastDraw = progressState.start;
    progressState.onTerminal = isatty(STDERR_FILENO) == 1;
    progressState.barShown = false;
    progressState.nextLineAt = progressState.total / 10;
    if (progressState.onTerminal) Draw(0);
}

void ReportProgress(uint32_t done) {
    if (progressState.onTerminal) {
        // Skipping a report loses nothing, because done is a running count and not an increment.
        if (SecondsSince(progressState.lastDraw) < kRedrawSeconds) return;
        progressState.lastDraw = Clock::now();
        Draw(done);
        return;
    }
    // The final count is left to EndProgress. With 2580 frames reported one by one, lines come at
    // 258, 516 and so on up to 2322.
    if (done < progressState.nextLineAt || done >= progressState.total) return;
    Draw(done);
    // Counted from done, not from the missed mark; the step of at least 1 keeps a total below 10
    // from printing the same count twice.
    progressState.nextLineAt = done + (progressState.total / 10 > 0 ? progressState.total / 10 : 1);
}

void EndProgress(uint32_t done) {
    // Draws once more regardless of the redraw interval, which may have swallowed the last
    // reports.
    if (progressState.onTerminal) Draw(done);
    if (progressState.barShown) std::fputc('\n', stderr);
    const double elapsed = SecondsSince(progressState.start);
    char took[32];
    FormatDuration(elapsed, took, sizeof took);
    std::fprintf(stderr, "%s: %u/%u frames in %s (%.1f fps)\n", progressState.activity, done, progressState.total,
                 took, elapsed > 0.0 ? done / elapsed : 0.0);
    progressState.barShown = false;
}
