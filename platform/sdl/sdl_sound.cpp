// SDL2_mixer backend of the music player: stands in for the sound library
// the show was made with. Output at the asked mixing rate, one music
// stream at a time. Every failure is silent: a null stream is skipped, and
// no device simply means no sound.
//
// The file's format is told by its first bytes, not by its name: a WAV,
// Ogg Vorbis, FLAC or MP3 file plays whatever it is called; anything else
// gives no stream.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/sound.h"

namespace {

bool audioOpen = false;
const int kOutputChannels = 2;
const int kBufferSamples = 2048;  // per channel, about 46 ms at 44.1 kHz

// The music formats, by the bytes a file of that format starts with.
struct MusicSignature {
    const char* magic;
    Mix_MusicType type;
};

const MusicSignature musicSignatures[] = {
    {"RIFF", MUS_WAV},  // and "WAVE" at byte 8, checked below
    {"OggS", MUS_OGG},
    {"fLaC", MUS_FLAC},
    {"ID3", MUS_MP3},  // an MP3 that opens with its tag
};

// An MPEG audio frame header: 11 sync bits, a version other than the
// reserved one and a layer other than the reserved 0 (which ADTS AAC uses).
bool IsMpegFrameHeader(const unsigned char* head) {
    if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0) return false;
    unsigned version = (head[1] >> 3) & 0x3, layer = (head[1] >> 1) & 0x3;
    return version != 1 && layer != 0;
}

// MUS_NONE for a file whose start is no music format we play.
Mix_MusicType MusicTypeOf(const unsigned char* head, size_t length) {
    for (const MusicSignature& signature : musicSignatures) {
        size_t size = std::strlen(signature.magic);
        if (length >= size && std::memcmp(head, signature.magic, size) == 0) {
            if (signature.type == MUS_WAV && (length < 12 || std::memcmp(head + 8, "WAVE", 4) != 0)) continue;
            return signature.type;
        }
    }
    if (length >= 4 && IsMpegFrameHeader(head)) return MUS_MP3;
    return MUS_NONE;
}

// Closes the audio device if it is open: the show's way out, and every
// other way out of the process.
void CloseAudio() {
    if (!audioOpen) return;
    audioOpen = false;
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

bool FSOUND_Init(int mixRate, int channels, unsigned) {
    // A second start while the output runs keeps the one output: closing it
    // once at shutdown must close it for good.
    if (audioOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) return false;
    if (Mix_OpenAudio(mixRate, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0) {
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    Mix_AllocateChannels(channels);
    audioOpen = true;
    SdlAtExit(CloseAudio);
    return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!audioOpen || !fileName) return nullptr;
    SDL_RWops* file = SDL_RWFromFile(fileName, "rb");
    if (!file) return nullptr;
    unsigned char head[12] = {};
    size_t length = SDL_RWread(file, head, 1, sizeof head);
    Mix_MusicType type = MusicTypeOf(head, length);
    if (type == MUS_NONE || SDL_RWseek(file, 0, RW_SEEK_SET) != 0) {
        SDL_RWclose(file);
        return nullptr;
    }
    // The stream owns the file from here on, also when it cannot be opened.
    return (FSOUND_STREAM*)Mix_LoadMUSType_RW(file, type, SDL_TRUE);
}

int FSOUND_Stream_Play(int, FSOUND_STREAM* stream) {
    if (!stream || !audioOpen) return -1;
    return Mix_PlayMusic((Mix_Music*)stream, 0) == 0 ? 0 : -1;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    if (!stream) return false;
    // Freeing a playing stream stops it first.
    Mix_FreeMusic((Mix_Music*)stream);
    return true;
}

void FSOUND_Close() { CloseAudio(); }
