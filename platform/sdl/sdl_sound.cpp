// SDL2_mixer backend of the music player: stands in for the sound library
// the show was made with. Output at the asked mixing rate, one music
// stream at a time. Every failure is silent: a null stream is skipped, and
// no device simply means no sound.
#include <SDL.h>
#include <SDL_mixer.h>

#include "platform/sdl/sdl_backend.h"
#include "platform/sound.h"

namespace {

bool audioOpen = false;
const int kOutputChannels = 2;       // stereo
const int kBufferSamples = 2048;     // per channel, about 46 ms at 44.1 kHz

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
    Mix_Init(MIX_INIT_MP3);
    Mix_AllocateChannels(channels);
    audioOpen = true;
    return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!audioOpen || !fileName) return nullptr;
    return (FSOUND_STREAM*)Mix_LoadMUS(fileName);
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

void FSOUND_Close() { SdlCloseAudio(); }

void SdlCloseAudio() {
    if (!audioOpen) return;
    audioOpen = false;
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}
