// A music track of one-second steps of known pitch, and the check that a
// decoded soundtrack carries those steps at the same times: the capture's
// audio is in step with its video when every pitch change sits where the
// track put it.
//
//   pitch_steps make TRACK.wav       50 s, mono 16-bit at 44.1 kHz
//   pitch_steps check SOUND.s16      raw mono s16le at 44.1 kHz
//
// check fails when any change from second k-1 to k is heard more than
// 3 ms from k, or when the music stops before the end of the show.
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

const int kRate = 44100;
const int kTrackSeconds = 50;
const int kShowSeconds = 43;
const double kPitchHz[3] = {400.0, 600.0, 800.0};  // second k has kPitchHz[k % 3]
const double kPi = 3.14159265358979323846;

void PutLittleEndian(FILE* file, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i) std::fputc(int((value >> (8 * i)) & 0xff), file);
}

int Make(const char* path) {
    FILE* file = std::fopen(path, "wb");
    if (!file) return 1;
    const uint32_t samples = uint32_t(kRate) * kTrackSeconds;
    std::fwrite("RIFF", 1, 4, file);
    PutLittleEndian(file, 36 + samples * 2, 4);
    std::fwrite("WAVEfmt ", 1, 8, file);
    PutLittleEndian(file, 16, 4);
    PutLittleEndian(file, 1, 2);  // PCM
    PutLittleEndian(file, 1, 2);  // mono
    PutLittleEndian(file, kRate, 4);
    PutLittleEndian(file, kRate * 2, 4);
    PutLittleEndian(file, 2, 2);
    PutLittleEndian(file, 16, 2);
    std::fwrite("data", 1, 4, file);
    PutLittleEndian(file, samples * 2, 4);
    // The phase runs on across the steps, so a change makes no click.
    double phase = 0.0;
    for (uint32_t i = 0; i < samples; ++i) {
        const double hz = kPitchHz[(i / kRate) % 3];
        PutLittleEndian(file, uint32_t(int16_t(12000.0 * std::sin(phase))) & 0xffff, 2);
        phase += 2.0 * kPi * hz / kRate;
    }
    return std::fclose(file) == 0 ? 0 : 1;
}

// Sign changes in [fromSeconds, toSeconds): about 2 x pitch x window.
int Crossings(const std::vector<int16_t>& sound, double fromSeconds, double toSeconds) {
    const size_t from = size_t(fromSeconds * kRate), to = size_t(toSeconds * kRate);
    int count = 0;
    for (size_t i = from + 1; i < to && i < sound.size(); ++i) {
        if ((sound[i - 1] < 0) != (sound[i] < 0)) ++count;
    }
    return count;
}

bool PitchIs(const std::vector<int16_t>& sound, double fromSeconds, double toSeconds, double hz) {
    const double expected = 2.0 * hz * (toSeconds - fromSeconds);
    return std::fabs(Crossings(sound, fromSeconds, toSeconds) - expected) <= 0.15 * expected;
}

// Where the pitch changes from oldHz to newHz near aroundSeconds: each
// interval between two sign changes is half a period of one pitch or the
// other; the change is the sign change that leaves the fewest intervals on
// the wrong side of it. Negative when there is no such change.
double ChangeTime(const std::vector<int16_t>& sound, double aroundSeconds, double oldHz, double newHz) {
    const double kReach = 0.05;
    std::vector<double> times;
    const size_t from = size_t((aroundSeconds - kReach) * kRate), to = size_t((aroundSeconds + kReach) * kRate);
    for (size_t i = from + 1; i < to && i < sound.size(); ++i) {
        if ((sound[i - 1] < 0) == (sound[i] < 0)) continue;
        // Linear interpolation between the two samples.
        const double a = sound[i - 1], b = sound[i];
        times.push_back((double(i - 1) + a / (a - b)) / kRate);
    }
    if (times.size() < 8) return -1.0;
    std::vector<bool> isNew;
    for (size_t i = 1; i < times.size(); ++i) {
        const double interval = times[i] - times[i - 1];
        isNew.push_back(std::fabs(interval - 0.5 / newHz) < std::fabs(interval - 0.5 / oldHz));
    }
    size_t best = 0, fewestWrong = isNew.size() + 1;
    for (size_t split = 0; split <= isNew.size(); ++split) {
        size_t wrong = 0;
        for (size_t i = 0; i < isNew.size(); ++i) wrong += (i < split) == isNew[i];
        if (wrong < fewestWrong) fewestWrong = wrong, best = split;
    }
    return times[best];
}

int Check(const char* path) {
    FILE* file = std::fopen(path, "rb");
    if (!file) return 1;
    std::vector<int16_t> sound;
    int16_t sample;
    while (std::fread(&sample, 2, 1, file) == 1) sound.push_back(sample);
    std::fclose(file);

    // The codecs blur a change by a millisecond or two; a sound out of step
    // by a few milliseconds moves every change by that much.
    const double kToleranceSeconds = 0.003;
    int faults = 0;
    double worst = 0.0;
    for (int k = 1; k < kShowSeconds; ++k) {
        const double change = ChangeTime(sound, k, kPitchHz[(k - 1) % 3], kPitchHz[k % 3]);
        if (change < 0.0 || std::fabs(change - k) > kToleranceSeconds) {
            std::printf("the change at %d s is heard at %.4f s\n", k, change);
            ++faults;
        }
        if (change >= 0.0) worst = std::fmax(worst, std::fabs(change - k));
    }
    if (!PitchIs(sound, kShowSeconds - 0.04, kShowSeconds - 0.01, kPitchHz[(kShowSeconds - 1) % 3])) {
        std::printf("the music does not reach the end of the show\n");
        ++faults;
    }
    std::printf("%zu samples (%.3f s), changes within %.1f ms of their time, %d faults\n", sound.size(),
                double(sound.size()) / kRate, worst * 1000.0, faults);
    return faults == 0 ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc == 3 && std::strcmp(argv[1], "make") == 0) return Make(argv[2]);
    if (argc == 3 && std::strcmp(argv[1], "check") == 0) return Check(argv[2]);
    std::fprintf(stderr, "usage: pitch_steps make TRACK.wav | check SOUND.s16\n");
    return 2;
}
