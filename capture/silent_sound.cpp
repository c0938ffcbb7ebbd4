// The capture's backend of the music player: silent. It plays nothing and
// opens no device; it only notes which file the show asked for, because the
// capture puts that music into the video itself, in step with the frames.
#include "capture/capture_backend.h"
#include "platform/sound.h"

namespace {

struct SilentSoundState {
    std::string requestedMusic;  // the file the show last asked to open
};
SilentSoundState soundState;

}  // namespace

const std::string& ShowMusicFileName() { return soundState.requestedMusic; }

bool FSOUND_Init(int, int, unsigned) { return true; }

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (fileName) soundState.requestedMusic = fileName;
    // No stream: the show skips a null one, as it does without a device.
    return nullptr;
}

int FSOUND_Stream_Play(int, FSOUND_STREAM*) { return -1; }

bool FSOUND_Stream_Close(FSOUND_STREAM*) { return false; }

void FSOUND_Close() {}
