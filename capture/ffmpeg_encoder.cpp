// The ffmpeg child process and its pipe (see the header).
#include "capture/ffmpeg_encoder.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <vector>

extern char** environ;

namespace {

struct EncoderState {
    pid_t pid = -1;  // the ffmpeg child, -1 when none runs
    int input = -1;  // the write end of its standard input
    const volatile sig_atomic_t* stopFlag = nullptr;
};
EncoderState encoderState;

const char* const kFfmpeg = "ffmpeg";

// The encoder's own process group keeps a Ctrl-C at the terminal away from
// it: the capture decides what happens to an unfinished file.
bool Spawn(const std::vector<std::string>& arguments, int stdinFd, int stdoutFd, pid_t* pid, int* error) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdinFd >= 0) posix_spawn_file_actions_adddup2(&actions, stdinFd, STDIN_FILENO);
    else posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);

    *error = posix_spawnp(pid, kFfmpeg, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    return *error == 0;
}

bool WaitForExit(pid_t pid, int* status) {
    while (waitpid(pid, status, 0) < 0) {
        if (errno != EINTR) return false;
    }
    return true;
}

std::string SpawnFailure(int error) {
    if (error == ENOENT) return "the ffmpeg program is not installed (Debian package ffmpeg)";
    return std::string("ffmpeg cannot be started: ") + std::strerror(error);
}

// Names are files, never protocols or URLs ("http:...", "pipe:...").
std::string AsFile(const std::string& path) { return "file:" + path; }

std::vector<std::string> EncoderArguments(const EncoderSettings& s) {
    const std::string size = std::to_string(s.width) + "x" + std::to_string(s.height);
    char length[32];
    std::snprintf(length, sizeof length, "%u.%03u", s.lengthMs / 1000, s.lengthMs % 1000);
    std::vector<std::string> a = {kFfmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-y",
                                  // the frames: raw RGB, top row first, at a fixed rate from 0 s
                                  "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", size, "-framerate",
                                  std::to_string(s.fps), "-i", "pipe:0"};
    if (s.music.empty()) {
        a.insert(a.end(), {"-f", "lavfi", "-i", "anullsrc=channel_layout=stereo:sample_rate=44100"});
    } else {
        a.insert(a.end(), {"-i", AsFile(s.music)});
    }
    a.insert(a.end(), {"-map", "0:v:0", "-map", "1:a:0"});
    if (s.lossless) {
        a.insert(a.end(), {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0", "-pix_fmt", "rgb24"});
    } else {
        // veryfast: half the encoding work of fast for a file a few per cent
        // larger at the same quality, and the encoder shares the cores with
        // the drawing. Converted and tagged as BT.709, so players need not
        // guess the colour matrix from the picture size.
        a.insert(a.end(), {"-c:v", "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-vf",
                           "scale=out_color_matrix=bt709:out_range=tv", "-colorspace", "bt709", "-color_primaries",
                           "bt709", "-color_trc", "bt709", "-color_range", "tv"});
    }
    // A track shorter than the show is padded with silence; the cut at the
    // show's length ends a longer one, as the show's end does.
    a.insert(a.end(), {"-c:a", "aac", "-b:a", "192k", "-ar", "44100", "-ac", "2", "-af", "apad", "-t", length,
                       "-movflags", "+faststart", "-f", "mp4", AsFile(s.outputPath)});
    return a;
}

}  // namespace

bool MusicDecodes(const std::string& path) {
    int output[2];
    if (pipe2(output, O_CLOEXEC) != 0) return false;
    // One second, mono at 8 kHz: enough to know the file holds audio.
    const std::vector<std::string> arguments = {
        kFfmpeg, "-hide_banner", "-loglevel", "error", "-nostdin", "-i", AsFile(path), "-map",  "0:a:0", "-t",
        "1",     "-ac",          "1",         "-ar",   "8000",     "-f", "s16le",      "pipe:1"};
    pid_t pid = -1;
    int error = 0;
    const bool started = Spawn(arguments, -1, output[1], &pid, &error);
    close(output[1]);
    size_t decodedBytes = 0;
    char buffer[4096];
    while (started) {
        const ssize_t got = read(output[0], buffer, sizeof buffer);
        if (got > 0) decodedBytes += size_t(got);
        else if (got == 0 || errno != EINTR) break;
    }
    close(output[0]);
    int status = 0;
    if (!started || !WaitForExit(pid, &status)) return false;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 && decodedBytes > 0;
}

bool StartEncoder(const EncoderSettings& settings, const volatile sig_atomic_t* stopRequested, std::string* why) {
    encoderState.stopFlag = stopRequested;
    int input[2];
    if (pipe2(input, O_CLOEXEC) != 0) {
        *why = std::string("no pipe: ") + std::strerror(errno);
        return false;
    }
    int error = 0;
    if (!Spawn(EncoderArguments(settings), input[0], -1, &encoderState.pid, &error)) {
        close(input[0]);
        close(input[1]);
        encoderState.pid = -1;
        *why = SpawnFailure(error);
        return false;
    }
    close(input[0]);
    encoderState.input = input[1];
    return true;
}

bool WriteEncoderFrame(const unsigned char* rgb, size_t bytes) {
    while (bytes > 0) {
        if (encoderState.stopFlag && *encoderState.stopFlag) return false;
        const ssize_t written = write(encoderState.input, rgb, bytes);
        if (written < 0) {
            if (errno == EINTR) continue;
            return false;  // EPIPE: the encoder has gone
        }
        rgb += written;
        bytes -= size_t(written);
    }
    return true;
}

bool FinishEncoder(std::string* why) {
    close(encoderState.input);
    encoderState.input = -1;
    int status = 0;
    const bool waited = WaitForExit(encoderState.pid, &status);
    encoderState.pid = -1;
    if (waited && WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    *why = "ffmpeg failed";
    if (waited && WIFEXITED(status)) *why += " with status " + std::to_string(WEXITSTATUS(status));
    if (waited && WIFSIGNALED(status)) *why += " on signal " + std::to_string(WTERMSIG(status));
    return false;
}

void AbortEncoder() {
    if (encoderState.input >= 0) close(encoderState.input);
    encoderState.input = -1;
    if (encoderState.pid < 0) return;
    kill(encoderState.pid, SIGKILL);
    int status = 0;
    WaitForExit(encoderState.pid, &status);
    encoderState.pid = -1;
}
