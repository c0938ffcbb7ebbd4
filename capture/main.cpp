// ambrelune-capture: records the show to a video file, frame-exact at a
// steady rate with its music, or writes pictures of chosen moments. The
// show runs with its own start-up, director and effects, offscreen, on a
// virtual clock (see virtual_clock.h); ffmpeg encodes.
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "capture/capture_backend.h"
#include "capture/ffmpeg_encoder.h"
#include "capture/options.h"
#include "capture/partial_files.h"
#include "capture/png_file.h"
#include "capture/progress.h"
#include "capture/show_frames.h"
#include "capture/virtual_clock.h"
#include "scene/director.h"

namespace {

// These are the process exit statuses. kExitBadInput covers what the caller can put right, such as
// options, folders, names already taken or music refused under --strict. An interrupt uses none of
// the three, see Interrupted.
const int kExitDone = 0;
const int kExitFailed = 1;
const int kExitBadInput = 2;

// The handler writes this and the frame loops poll it. StartEncoder also gets its address, so a
// frame stuck on a full pipe notices the stop too.
struct CaptureState {
    volatile sig_atomic_t interruptSignal = 0;  // the signal that asks to stop, 0 while none came
};
CaptureState captureState;

// Storing the number is all that is done here, since little else may be done inside a signal
// handler. The cleanup waits until a loop sees the flag.
void OnInterrupt(int signalNumber) { captureState.interruptSignal = signalNumber; }

// No SA_RESTART: a write blocked on a full pipe returns, and the loop sees
// the flag.
void CatchInterrupts() {
    struct sigaction action;
    std::memset(&action, 0, sizeof action);
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    for (int signalNumber : {SIGINT, SIGTERM, SIGHUP}) sigaction(signalNumber, &action, nullptr);
    // A vanished encoder shows as a failed write, not as a dead capture.
    std::signal(SIGPIPE, SIG_IGN);
}

int Fail(int status, const std::string& message) {
    std::fprintf(stderr, "ambrelune-capture: %s\n", message.c_str());
    return status;
}

// A running encoder must be stopped before this call, because it writes into one of the partial
// files removed here. The status follows the shell convention: SIGINT (2) gives 130, SIGTERM (15)
// gives 143.
int Interrupted() {
    RemovePartialFiles();
    std::fprintf(stderr, "\nambrelune-capture: interrupted; the unfinished output is removed\n");
    return 128 + int(captureState.interruptSignal);
}

// "show.mp4" gives ".", "/show.mp4" gives "/" and "out/show.mp4" gives "out".
std::string FolderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Empty when files can be made in the folder, else why not.
std::string CheckOutputFolder(const std::string& folder) {
    struct stat info;
    if (stat(folder.c_str(), &info) != 0) {
        if (errno == ENOENT || errno == ENOTDIR) return "output folder '" + folder + "' does not exist";
        return "output folder '" + folder + "' cannot be read: " + std::strerror(errno);
    }
    if (!S_ISDIR(info.st_mode)) return "'" + folder + "' is not a folder";
    // Making a file in a folder takes search permission as well as write permission.
    if (access(folder.c_str(), W_OK | X_OK) != 0) return "output folder '" + folder + "' cannot be written";
    return "";
}

// Empty when the name may be used. This is only the early answer, before any drawing: a file that
// appears later is caught when the partial file is committed. A folder is refused even with
// --force.
std::string CheckOutputFile(const std::string& path, bool force) {
    struct stat info;
    if (stat(path.c_str(), &info) != 0) return "";
    if (S_ISDIR(info.st_mode)) return "'" + path + "' is a folder";
    if (!force) return "'" + path + "' exists (--force replaces it)";
    return "";
}

// Takes its reason from errno, so call it straight after the call that failed.
std::string CannotWrite(const std::string& path) {
    return "output folder '" + FolderOf(path) + "' cannot be written: " + std::strerror(errno);
}

// The music the video carries: the named file, or the one the show opened
// at start-up. Empty for a silent track. False when --strict forbids going
// on without it.
bool ChooseMusic(const CaptureOptions& options, std::string* music) {
    const bool named = !options.music.empty();
    *music = named ? options.music : ShowMusicFileName();
    // Only the show's own choice may be missing without harm, even under --strict. A named file
    // that is missing goes on to MusicDecodes and fails there.
    if (!named && access(music->c_str(), F_OK) != 0) {
        std::fprintf(stderr, "ambrelune-capture: no '%s' in this folder: the audio track is silent\n",
                     music->c_str());
        music->clear();
        return true;
    }
    if (MusicDecodes(*music)) return true;
    std::fprintf(stderr, "ambrelune-capture: music '%s' cannot be decoded%s\n", music->c_str(),
                 options.strict ? "" : ": the audio track is silent");
    music->clear();
    return !options.strict;
}

// The order matters: cheap path checks come first, the scene must be open before ChooseMusic can
// learn the show's file name, and the partial file must exist before ffmpeg is told to write to
// it.
int CaptureVideo(const CaptureOptions& options) {
    std::string problem = CheckOutputFolder(FolderOf(options.output));
    if (problem.empty()) problem = CheckOutputFile(options.output, options.force);
    if (!problem.empty()) return Fail(kExitBadInput, problem);

    std::string why;
    if (!OpenCaptureScene(options.width, options.height, &why))
        return Fail(kExitFailed, "no offscreen OpenGL context: " + why);
    std::string music;
    if (!ChooseMusic(options, &music)) return kExitBadInput;

    std::string partialPath;
    if (!CreatePartialFile(options.output, &partialPath)) return Fail(kExitBadInput, CannotWrite(options.output));
    EncoderSettings settings;
    settings.width = options.width;
    settings.height = options.height;
    settings.fps = options.fps;
    settings.lossless = options.lossless;
    settings.music = music;
    settings.lengthMs = kShowLengthMs;
    settings.outputPath = partialPath;
    if (!StartEncoder(settings, &captureState.interruptSignal, &why)) return Fail(kExitFailed, why);

    // Widening the first factor keeps the whole product in size_t; 800x600 gives 1,440,000 bytes.
    const size_t frameBytes = size_t(options.width) * options.height * 3;
    std::vector<unsigned char> frame(frameBytes), readBuffer(frameBytes);
    const uint32_t frameCount = VirtualFrameCount(options.fps);
    StartProgress("capture", frameCount);
    uint32_t done = 0;
    bool encoderTookAll = true;
    // The counter is both the index of the next frame and the number already handed over, so after
    // a break it still leaves out the refused frame.
    for (; done < frameCount && !captureState.interruptSignal; ++done) {
        DrawCaptureFrame(done, options.fps);
        ReadCaptureFrame(frame.data(), readBuffer.data());
        if (!WriteEncoderFrame(frame.data(), frameBytes)) {
            // WriteEncoderFrame returns false for a stop request as well as for a lost encoder;
            // only the second counts as an encoder failure.
            encoderTookAll = captureState.interruptSignal != 0;
            break;
        }
        ReportProgress(done + 1);
    }
    if (captureState.interruptSignal) {
        AbortEncoder();
        return Interrupted();
    }
    EndProgress(done);
    if (!encoderTookAll) {
        // Called here for its side effects: it reaps the child and puts the exit status or signal
        // into the message.
        FinishEncoder(&why);
        return Fail(kExitFailed, "the encoder stopped taking frames: " + why);
    }
    if (!FinishEncoder(&why)) return Fail(kExitFailed, why);
    // A signal can arrive while FinishEncoder waits for ffmpeg. The finished file is then dropped
    // too, and no abort is needed as the child has already gone.
    if (captureState.interruptSignal) return Interrupted();
    if (!CommitPartialFile(partialPath, options.output, options.force)) {
        if (errno == EEXIST)
            return Fail(kExitBadInput, "'" + options.output + "' appeared meanwhile; not replaced");
        return Fail(kExitFailed, "cannot name the video '" + options.output + "': " + std::strerror(errno));
    }
    std::fprintf(stderr, "ambrelune-capture: wrote %s (%u frames at %d fps, %ux%u)\n", options.output.c_str(),
                 frameCount, options.fps, options.width, options.height);
    return kExitDone;
}

// One requested picture. The partial path stays empty until its file is created.
struct Still {
    uint32_t frameIndex;
    std::string path, partialPath;
};

// Final names are given only after every picture is written, so an interrupt during drawing leaves
// none of them behind.
int CaptureStills(const CaptureOptions& options) {
    std::vector<Still> stills;
    std::string problem = CheckOutputFolder(options.stillsFolder);
    for (uint32_t ms : options.stillsMs) {
        char name[32];
        std::snprintf(name, sizeof name, "/at-%05ums.png", ms);
        // The frame on screen at that moment.
        const uint32_t frameIndex = uint32_t(uint64_t(ms) * options.fps / 1000);
        // The index rounds down: 1250 ms at 30 fps is 37.5, so frame 37 is taken.
        stills.push_back({frameIndex, options.stillsFolder + name, ""});
        if (problem.empty()) problem = CheckOutputFile(stills.back().path, options.force);
    }
    if (!problem.empty()) return Fail(kExitBadInput, problem);

    std::string why;
    if (!OpenCaptureScene(options.width, options.height, &why))
        return Fail(kExitFailed, "no offscreen OpenGL context: " + why);
    // All partial files are made before drawing, so an unwritable name shows up before the time is
    // spent.
    for (Still& still : stills) {
        if (!CreatePartialFile(still.path, &still.partialPath))
            return Fail(kExitBadInput, CannotWrite(still.path));
    }

    const size_t frameBytes = size_t(options.width) * options.height * 3;
    std::vector<unsigned char> frame(frameBytes), readBuffer(frameBytes);
    // Every frame up to the last still is drawn: the motion and the angles
    // of a frame depend on all the frames before it.
    const uint32_t frameCount = stills.back().frameIndex + 1;
    StartProgress("stills", frameCount);
    // Index of the first still not yet written. It only moves forward, so the stills must be in
    // ascending order, and the list must not be empty.
    size_t next = 0;
    for (uint32_t n = 0; n < frameCount && !captureState.interruptSignal; ++n) {
        DrawCaptureFrame(n, options.fps);
        if (stills[next].frameIndex == n) ReadCaptureFrame(frame.data(), readBuffer.data());
        // Several moments can share a frame: at 30 fps, 1000 and 1010 ms both fall on frame 30.
        // The pixels are read once and written to each file.
        for (; next < stills.size() && stills[next].frameIndex == n; ++next) {
            if (!WritePngFile(stills[next].partialPath, frame.data(), options.width, options.height))
                return Fail(kExitFailed,
                            "cannot write '" + stills[next].partialPath + "': " + std::strerror(errno));
        }
        ReportProgress(n + 1);
    }
    if (captureState.interruptSignal) return Interrupted();
    EndProgress(frameCount);
    // Files are named one by one, so a failure here leaves the earlier pictures in place.
    for (const Still& still : stills) {
        if (!CommitPartialFile(still.partialPath, still.path, options.force))
            return Fail(errno == EEXIST ? kExitBadInput : kExitFailed,
                        "cannot name '" + still.path + "': " + std::strerror(errno));
        std::fprintf(stderr, "ambrelune-capture: wrote %s\n", still.path.c_str());
    }
    return kExitDone;
}

}  // namespace

int main(int argc, char** argv) {
    CaptureOptions options;
    const std::string problem = ParseCaptureOptions(std::vector<std::string>(argv + 1, argv + argc), &options);
    if (!problem.empty()) return Fail(kExitBadInput, problem + " (see --help)");
    if (options.help) {
        std::fputs(CaptureUsage(), stdout);
        return kExitDone;
    }
    // Installed before either capture creates a file, so that an interrupt leads to the cleanup.
    CatchInterrupts();
    const int status = options.stillsFolder.empty() ? CaptureVideo(options) : CaptureStills(options);
    // Also reached when the capture failed before or while opening the scene.
    CloseCaptureScene();
    return status;
}
