// SDL2_mixer backend of the music player: stands in for the sound library
// the show was made with. Output at the asked mixing rate, one music
// stream at a time. A null stream is skipped, and no device means no sound:
// the show goes on silent, and says once on standard error why the output
// did not open, in SDL's words.
//
// While the music plays, every buffer the mixer hands to the output tells
// the clock (sdl_clock.cpp) which part of the music it holds and when it
// will leave the output, so that the show follows the music.
//
// The file's format is told by its first bytes, not by its name: a WAV,
// Ogg Vorbis, FLAC or MP3 file plays whatever it is called; anything else
// gives no stream.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdio>
#include <cstring>

#include "platform/sdl/sdl_backend.h"
#include "platform/sdl/sdl_music_clock.h"
#include "platform/sound.h"

namespace {

const int kOutputChannels = 2;
const int kBufferSamples = 2048;  // per channel, about 46 ms at 44.1 kHz

// SDL's audio drivers as the clock sees them: how much is queued ahead of
// a buffer the mixer has just filled, in half buffers. SDL's PulseAudio
// driver asks for a buffer when half of its target length (one buffer) is
// free, so the new buffer waits behind the half still queued: measured on
// PulseAudio and on PipeWire's pipewire-pulse, the music through it came
// 15 to 20 ms after the picture without it (a half buffer is 23 ms). Its
// PipeWire driver is asked in the graph's cycle, and its buffer leaves
// within a few milliseconds. Other drivers keep one buffer queued ahead of
// the one being mixed. None counts a sound card's own delay, which SDL 2
// does not report. The disk and dummy drivers have no listener and only
// pace themselves with sleeps, which a busy machine stretches: the clock
// does not follow them.
struct DriverTiming {
    const char* name;
    bool followed;
    int queuedHalfBuffers;
};

// clang-format off
const DriverTiming driverTimings[] = {
    {"pulseaudio", true,  1},
    {"pipewire",   true,  0},
    {"disk",       false, 0},
    {"dummy",      false, 0},
};
// clang-format on
const DriverTiming otherDriverTiming = {"", true, 2};

const DriverTiming& TimingOf(const char* driver) {
    for (const DriverTiming& timing : driverTimings) {
        if (driver && std::strcmp(driver, timing.name) == 0) return timing;
    }
    return otherDriverTiming;
}

struct SoundState {
    bool audioOpen;
    bool toldNoSound;  // the line on standard error is said once a process
    int rate;          // frames a second, and bytes a frame, as the output got them
    int frameBytes;
    const DriverTiming* timing;  // of the driver SDL opened
    // The clock's number of the latest start of the music; when it moves
    // on, the audio thread counts the music's frames from 0 again.
    SDL_atomic_t playCount;
    // The audio thread's own: the start it counts, whether the music was
    // playing in the last buffer, the music's frames mixed so far.
    int countedPlay;
    bool musicMixed;
    int64_t musicFrames;
};

SoundState sound = {};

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

// Mix_SetPostMix's hook, on the audio thread with the device locked (the
// lock is recursive, so the mixer may be asked whether music plays): every
// buffer of music tells the clock where in the music it is.
void SDLCALL NoteMixedBuffer(void*, Uint8*, int length) {
    uint64_t now = SdlCounterUs();
    int play = SDL_AtomicGet(&sound.playCount);
    if (play != sound.countedPlay) {
        sound.countedPlay = play;
        sound.musicFrames = 0;
        sound.musicMixed = false;
    }
    bool playing = Mix_PlayingMusic() != 0;
    if (!playing) {
        // Ended by itself: the clock runs on alone.
        if (sound.musicMixed) SdlClockMusicEnded(play);
        sound.musicMixed = false;
        return;
    }
    int frames = length / sound.frameBytes;
    SdlClockMusicMixed(play, now, sound.musicFrames, frames, sound.rate,
                       (int64_t)sound.timing->queuedHalfBuffers * frames * 1000000 / sound.rate / 2);
    sound.musicFrames += frames;
    sound.musicMixed = true;
}

void TellNoSound(const char* reason) {
    if (sound.toldNoSound) return;
    sound.toldNoSound = true;
    std::fprintf(stderr, "ambrelune: no sound: %s\n", reason);
    std::fflush(stderr);
}

// Closes the audio device if it is open: the show's way out, and every
// other way out of the process.
void CloseAudio() {
    if (!sound.audioOpen) return;
    sound.audioOpen = false;
    SdlClockStopMusic();
    Mix_SetPostMix(nullptr, nullptr);
    Mix_HaltMusic();
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

}  // namespace

bool FSOUND_Init(int mixRate, int channels, unsigned) {
    // A second start while the output runs keeps the one output: closing it
    // once at shutdown must close it for good.
    if (sound.audioOpen) return true;
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        TellNoSound(SDL_GetError());
        return false;
    }
    int rate = 0, outputChannels = 0;
    Uint16 format = 0;
    if (Mix_OpenAudio(mixRate, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0 ||
        !Mix_QuerySpec(&rate, &format, &outputChannels)) {
        TellNoSound(Mix_GetError());
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return false;
    }
    sound.rate = rate;
    sound.frameBytes = outputChannels * (SDL_AUDIO_BITSIZE(format) / 8);
    sound.timing = &TimingOf(SDL_GetCurrentAudioDriver());
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    Mix_AllocateChannels(channels);
    if (sound.timing->followed) Mix_SetPostMix(NoteMixedBuffer, nullptr);
    sound.audioOpen = true;
    SdlAtExit(CloseAudio);
    return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!sound.audioOpen || !fileName) return nullptr;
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
    if (!stream || !sound.audioOpen) return -1;
    // Nothing plays when the count moves on, so no buffer of the earlier
    // music is counted as this one's; the clock follows from the moment
    // the music is in the mixer's hands. The count is set before the mixer
    // can play a buffer of the new music, under the device lock it takes.
    Mix_HaltMusic();
    if (sound.timing->followed) SDL_AtomicSet(&sound.playCount, SdlClockFollowMusic());
    if (Mix_PlayMusic((Mix_Music*)stream, 0) != 0) {
        SdlClockStopMusic();
        return -1;
    }
    return 0;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    if (!stream) return false;
    SdlClockStopMusic();
    // Freeing a playing stream stops it first.
    Mix_FreeMusic((Mix_Music*)stream);
    return true;
}

void FSOUND_Close() { CloseAudio(); }
