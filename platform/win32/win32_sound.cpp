// Win32 backend of the music player: stands in for the sound library the
// show was made with, on what Windows itself provides. The Media Control
// Interface plays the file through the system's own MP3 decoder
// ("mpegvideo" device), so no sound library ships with the show.
//
// Limits of this backend:
// - One stream at a time: opening a new one (after F1) closes the earlier
//   one first, so the music never plays twice and nothing is left open.
// - No output device, no file or no decoder: the stream does not open, and
//   the show runs silent. The mixing rate and channel count are the
//   system's; MCI takes none.
#include <windows.h>

#include <cstdio>
#include <cstring>

#include "platform/sound.h"
#include "platform/win32/win32_calls.h"

struct SceneMusicStream {
    bool open;
};

namespace {

SceneMusicStream music = {false};
bool outputStarted = false;

// The MCI name of the show's one stream.
#define MUSIC_ALIAS "ambrelune_music"

bool SendMci(const char* command) { return mciSendStringA(command, nullptr, 0, nullptr) == 0; }

}  // namespace

bool FSOUND_Init(int, int, unsigned) {
    outputStarted = waveOutGetNumDevs() > 0;
    return outputStarted;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!outputStarted || !fileName) return nullptr;
    Win32CloseMusic();
    // The name goes between quotes in the command: one that holds a quote
    // (or does not fit) cannot be said to MCI.
    if (std::strchr(fileName, '"')) return nullptr;
    char command[MAX_PATH + 64];
    int written =
        std::snprintf(command, sizeof command, "open \"%s\" type mpegvideo alias " MUSIC_ALIAS, fileName);
    if (written < 0 || written >= (int)sizeof command) return nullptr;
    if (!SendMci(command)) return nullptr;
    music.open = true;
    return &music;
}

int FSOUND_Stream_Play(int, FSOUND_STREAM* stream) {
    if (stream != &music || !music.open) return -1;
    return SendMci("play " MUSIC_ALIAS) ? 0 : -1;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    if (stream != &music || !music.open) return false;
    Win32CloseMusic();
    return true;
}

void FSOUND_Close() {
    Win32CloseMusic();
    outputStarted = false;
}

void Win32CloseMusic() {
    if (!music.open) return;
    SendMci("close " MUSIC_ALIAS);  // closing stops it first
    music.open = false;
}
