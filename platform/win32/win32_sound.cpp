// Win32 backend of the music player: stands in for the sound library the
// show was made with, on what Windows itself provides. The Media Control
// Interface plays the file through the system's own MP3 decoder
// ("mpegvideo" device), so no sound library ships with the show.
//
// Limits of this backend:
// - One stream at a time: opening a new one (after F1) closes the earlier
//   one first, so the music never plays twice and nothing is left open.
// - No output device, no file or no decoder: the stream does not open, and
//   the show runs silent; without a device it says so once on standard
//   error. The mixing rate and channel count are the system's; MCI takes
//   none.
// - While the music plays, the clock follows it: MCI's position (the
//   stream time of DirectShow's audio renderer, which is what is heard) is
//   asked every kPositionEveryUs, and told to the clock.
#include <windows.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/music_clock/music_clock.h"
#include "platform/sound.h"
#include "platform/win32/win32_calls.h"

struct SceneMusicStream {
    bool open;
};

namespace {

const uint64_t kPositionEveryUs = 40000;

struct SoundState {
    SceneMusicStream music;
    bool outputStarted;
    bool toldNoSound;    // the line on standard error is said once a process
    bool playing;        // started, and not yet seen to have stopped
    bool seenPlaying;    // MCI has said "playing" since the start
    uint64_t askedAtUs;  // when MCI was last asked the position
};

SoundState sound = {};

// The MCI name of the show's one stream.
#define MUSIC_ALIAS "ambrelune_music"

bool SendMci(const char* command) { return mciSendStringA(command, nullptr, 0, nullptr) == 0; }

bool AskMci(const char* command, char* answer, unsigned size) {
    return mciSendStringA(command, answer, size, nullptr) == 0;
}

}  // namespace

bool FSOUND_Init(int, int, unsigned) {
    sound.outputStarted = waveOutGetNumDevs() > 0;
    if (!sound.outputStarted && !sound.toldNoSound) {
        sound.toldNoSound = true;
        std::fprintf(stderr, "ambrelune: no sound: no wave output device\n");
        std::fflush(stderr);
    }
    return sound.outputStarted;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!sound.outputStarted || !fileName) return nullptr;
    Win32CloseMusic();
    // The name goes between quotes in the command: one that holds a quote
    // (or does not fit) cannot be said to MCI.
    if (std::strchr(fileName, '"')) return nullptr;
    char command[MAX_PATH + 64];
    int written =
        std::snprintf(command, sizeof command, "open \"%s\" type mpegvideo alias " MUSIC_ALIAS, fileName);
    if (written < 0 || written >= (int)sizeof command) return nullptr;
    if (!SendMci(command)) return nullptr;
    sound.music.open = true;
    SendMci("set " MUSIC_ALIAS " time format milliseconds");
    return &sound.music;
}

int FSOUND_Stream_Play(int, FSOUND_STREAM* stream) {
    if (stream != &sound.music || !sound.music.open) return -1;
    uint64_t now = Win32CounterUs();
    if (!SendMci("play " MUSIC_ALIAS)) return -1;
    FollowMusicFrom(now);
    sound.playing = true;
    sound.seenPlaying = false;
    sound.askedAtUs = 0;
    return 0;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    if (stream != &sound.music || !sound.music.open) return false;
    Win32CloseMusic();
    return true;
}

void FSOUND_Close() {
    Win32CloseMusic();
    sound.outputStarted = false;
}

void Win32CloseMusic() {
    if (!sound.music.open) return;
    SendMci("close " MUSIC_ALIAS);  // closing stops it first
    sound.music.open = false;
    sound.playing = false;
    StopFollowingMusic();
}

void Win32NoteMusicPosition(uint64_t nowUs) {
    if (!sound.playing || nowUs - sound.askedAtUs < kPositionEveryUs) return;
    sound.askedAtUs = nowUs;
    char mode[32] = "", position[32] = "";
    if (!AskMci("status " MUSIC_ALIAS " mode", mode, sizeof mode) || std::strcmp(mode, "playing") != 0) {
        // Not yet started, or ended: only a music that played and stopped
        // leaves the clock to itself.
        if (sound.seenPlaying && std::strcmp(mode, "stopped") == 0) {
            sound.playing = false;
            StopFollowingMusic();
        }
        return;
    }
    sound.seenPlaying = true;
    if (!AskMci("status " MUSIC_ALIAS " position", position, sizeof position)) return;
    int64_t playedUs = std::strtoll(position, nullptr, 10) * 1000;
    // MCI tells what is heard; how much was handed to the output it does not.
    MusicPositionSeen(nowUs, playedUs, playedUs + kPositionEveryUs * 4);
}
