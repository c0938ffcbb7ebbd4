// SDL2_mixer backend of the music player: stands in for the sound library
// the show was made with. Output at the asked mixing rate, one music
// stream at a time. A null stream is skipped, and no device means no sound:
// the show goes on silent, and says once on standard error why the output
// did not open, in SDL's words.
//
// The show never waits on the sound server. The output is opened and
// closed on a thread of this backend's own: the show's start waits a second
// for it, and when the server has not answered by then (a hung server) the
// show starts silent, says so once, and the music joins at the show's
// moment when the output opens. Its way out waits half a second for the
// close, and the process's end none at all. The same thread watches an
// open output: one that has mixed nothing for a second has been lost (the
// server went away, or hangs); it says so, closes it and opens it again
// until it opens, and the music goes on from the show's moment.
//
// While the music plays, every buffer the mixer hands to the output tells
// the clock (sdl_clock.cpp) which part of the music it holds and when it
// will leave the output, so that the show follows the music.
//
// The file's format is told by its first bytes, not by its name: a WAV,
// Ogg Vorbis, FLAC or MP3 file plays whatever it is called; anything else,
// anything but a regular file and a header the decoder would divide by
// give no stream (platform/music_file.h).
#include <SDL.h>
#include <SDL_mixer.h>

#include <unistd.h>

#include <cstdio>
#include <cstring>

#include "platform/clock.h"
#include "platform/music_file.h"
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

// Where the output stands. The sound server may take any time to answer,
// or none at all (a hung server): opening and closing the output happen on
// a thread of the backend's own, and the show waits a bounded time for
// them.
enum OutputState {
    kOutputClosed,   // never opened, closed, or its opening failed
    kOutputOpening,  // asked for; the thread opens it
    kOutputOpen,
    kOutputLost,  // it stopped taking music while open: closed, and opened again until it opens
};

// The one music stream: the file, what it is to do, and its decoder while
// the output is open. The show holds a pointer to it as its stream.
struct MusicSlot {
    bool inUse;
    char fileName[4096];
    Mix_Music* music;  // only while the output is open and no call on it runs
    bool playAsked;
    uint32_t playReadingMs;  // the clock's reading at the start: the music's 0
};

struct SoundState {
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
    // SDL's tick count when the audio thread last mixed a buffer: an open
    // output whose count stands still has been lost.
    SDL_atomic_t lastMixMs;
    SDL_atomic_t mixedBuffers;  // since the output opened, up to kFlowingBuffers
    uint32_t openedMs;          // SDL's tick count when it opened
    // The device the mixer opened, 0 when unknown: SDL marks it stopped when
    // the server goes away, and from then on only pretends to play it.
    SDL_AudioDeviceID device;
    char driver[32];  // the audio driver that opened first, kept for every reopening

    // Under `lock`, shared by the show's thread and the output's thread.
    SDL_mutex* lock;
    SDL_cond* changed;  // signalled on every change of the fields below
    SDL_Thread* thread;
    OutputState output;
    bool busy;             // the output's thread is inside an open or a close
    bool closeAsked;       // the show's way out asks the output closed
    bool exiting;          // the process is going: the thread starts no more calls
    bool audioStarted;     // SDL's audio part runs
    uint32_t nextTryMs;    // a lost output is tried again from this tick count on
    uint32_t openAskedMs;  // when the latest opening was asked for
    int mixRate;           // as the show asked for them
    int softwareChannels;
    MusicSlot slot;
    unsigned char head[kMusicHeadBytes];  // a music file's first bytes, read under the lock
};

SoundState sound = {};

const uint32_t kOpenWaitMs = 1000;  // the show's start waits this long for the output
const uint32_t kCloseWaitMs = 500;  // the show's way out waits this long for it to close
const uint32_t kStalledMs = 1000;   // an open output that mixed nothing for this long is lost
const uint32_t kRetryMs = 500;      // a lost output is tried again this often
const uint32_t kWatchMs = 200;      // the output's thread looks at it this often
const SDL_AudioDeviceID kMaxDeviceNumber = 16;
// What the show's start asks FSOUND_Init for, taken for an opening that
// starts before it asks.
const int kShowMixRate = 44100;
const int kShowSoftwareChannels = 32;
const int kFlowingBuffers = 4;        // mixed since the open: the output's buffers flow
const uint32_t kStartGraceMs = 5000;  // a new output that has not flowed by then is lost

Mix_MusicType MixTypeOf(MusicFormat format) {
    switch (format) {
        case kMusicWav: return MUS_WAV;
        case kMusicOgg: return MUS_OGG;
        case kMusicFlac: return MUS_FLAC;
        case kMusicMp3: return MUS_MP3;
        case kMusicNoFormat: break;
    }
    return MUS_NONE;
}

// Mix_SetPostMix's hook, on the audio thread with the device locked (the
// lock is recursive, so the mixer may be asked whether music plays): every
// buffer of music tells the clock where in the music it is.
void SDLCALL NoteMixedBuffer(void*, Uint8*, int length) {
    SDL_AtomicSet(&sound.lastMixMs, (int)SDL_GetTicks());
    if (SDL_AtomicGet(&sound.mixedBuffers) < kFlowingBuffers) SDL_AtomicIncRef(&sound.mixedBuffers);
    if (!sound.timing->followed) return;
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

// The music file as a decoder, or null: anything but a regular file, a
// file of no known kind or with a broken header never reaches the decoder
// (music_file.h). Under the lock.
Mix_Music* LoadMusic(const char* fileName) {
    size_t length = 0;
    MusicFileVerdict verdict = kMusicFileMissing;
    int descriptor = OpenMusicFile(fileName, sound.head, &length, &verdict);
    if (descriptor < 0) return nullptr;
    Mix_MusicType type = MixTypeOf(MusicFormatOfHead(sound.head, length));
    std::FILE* file = fdopen(descriptor, "rb");
    if (!file) {
        close(descriptor);
        return nullptr;
    }
    SDL_RWops* stream = SDL_RWFromFP(file, SDL_TRUE);
    if (!stream) {
        std::fclose(file);
        return nullptr;
    }
    // The decoder owns the file from here on, also when it refuses it.
    return Mix_LoadMUSType_RW(stream, type, SDL_TRUE);
}

// Starts the slot's music from `fromMs` in. Nothing plays when the count
// moves on, so no buffer of the earlier music is counted as this one's;
// the clock follows from the moment the music is in the mixer's hands, its
// frame 0 then being the music's `fromMs`. Under the lock, the output open.
bool StartMusic(uint32_t fromMs) {
    Mix_HaltMusic();
    if (sound.timing->followed) SDL_AtomicSet(&sound.playCount, SdlClockFollowMusic());
    int failed = fromMs == 0 ? Mix_PlayMusic(sound.slot.music, 0)
                             : Mix_FadeInMusicPos(sound.slot.music, 0, 0, fromMs / 1000.0);
    if (failed != 0) SdlClockStopMusic();
    return failed == 0;
}

// The output has opened after the show asked for its music: the music
// joins at the show's moment. Under the lock.
void JoinMusic() {
    if (!sound.slot.inUse) return;
    if (!sound.slot.music) sound.slot.music = LoadMusic(sound.slot.fileName);
    if (!sound.slot.music || !sound.slot.playAsked) return;
    StartMusic(timeGetTime() - sound.slot.playReadingMs);
}

// The music stops and its decoder goes, before a close: the decoder is made
// again for the output that opens next. Under the lock.
void DropMusic() {
    SdlClockStopMusic();
    if (!sound.slot.music) return;
    Mix_FreeMusic(sound.slot.music);  // freeing a playing stream stops it first
    sound.slot.music = nullptr;
}

// Closes the mixer's output and SDL's audio part: a server that went away
// took SDL's connection with it, and only a new start makes a new one. On
// the output's thread, without the lock: with a hung sound server this
// waits until the server answers.
void CloseOutput() {
    Mix_SetPostMix(nullptr, nullptr);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    sound.audioStarted = false;
}

// SDL's audio part and the mixer's output; on the output's thread, without
// the lock. Writes why it failed to `reason`.
bool OpenOutput(char* reason, size_t size) {
    // Reopened with the driver that opened first: another (ALSA) could
    // take over while the sound server is away, and talk past it.
    if (sound.driver[0]) SDL_SetHint(SDL_HINT_AUDIODRIVER, sound.driver);
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        std::snprintf(reason, size, "%s", SDL_GetError());
        return false;
    }
    sound.audioStarted = true;
    int rate = 0, outputChannels = 0;
    Uint16 format = 0;
    if (Mix_OpenAudio(sound.mixRate, MIX_DEFAULT_FORMAT, kOutputChannels, kBufferSamples) != 0 ||
        !Mix_QuerySpec(&rate, &format, &outputChannels)) {
        std::snprintf(reason, size, "%s", Mix_GetError());
        CloseOutput();
        return false;
    }
    const char* driver = SDL_GetCurrentAudioDriver();
    if (!sound.driver[0] && driver) std::snprintf(sound.driver, sizeof sound.driver, "%s", driver);
    sound.rate = rate;
    sound.frameBytes = outputChannels * (SDL_AUDIO_BITSIZE(format) / 8);
    sound.timing = &TimingOf(driver);
    // The mixer keeps its device's number to itself; it is the one device
    // that plays.
    sound.device = 0;
    for (SDL_AudioDeviceID device = 1; device <= kMaxDeviceNumber && !sound.device; ++device) {
        if (SDL_GetAudioDeviceStatus(device) == SDL_AUDIO_PLAYING) sound.device = device;
    }
    Mix_Init(MIX_INIT_MP3 | MIX_INIT_OGG | MIX_INIT_FLAC);
    Mix_AllocateChannels(sound.softwareChannels);
    sound.openedMs = SDL_GetTicks();
    SDL_AtomicSet(&sound.lastMixMs, (int)sound.openedMs);
    SDL_AtomicSet(&sound.mixedBuffers, 0);
    Mix_SetPostMix(NoteMixedBuffer, nullptr);
    return true;
}

// An open output has been lost when SDL marks its device stopped (the
// server went away) or it has mixed nothing for kStalledMs (the server
// hangs). A gap of the output's own thread (the whole process stopped, and
// continued) is no sign of it. Under the lock.
bool OutputLost(uint32_t now, uint32_t sinceLastLookMs) {
    if (sound.device && SDL_GetAudioDeviceStatus(sound.device) == SDL_AUDIO_STOPPED) return true;
    if (sinceLastLookMs > 2 * kWatchMs + 100) {
        SDL_AtomicSet(&sound.lastMixMs, (int)now);
        return false;
    }
    // A new stream is asked for its first buffers only once the server has
    // filled its own latency (some 2 s for PulseAudio's null sink): it is
    // judged once its buffers flow, or after kStartGraceMs.
    if (SDL_AtomicGet(&sound.mixedBuffers) < kFlowingBuffers && now - sound.openedMs < kStartGraceMs) return false;
    return now - (uint32_t)SDL_AtomicGet(&sound.lastMixMs) > kStalledMs;
}

// Runs one call that may wait on the sound server with the lock let go,
// marked busy, so the show's thread never waits on it.
template <typename Call>
void OutsideTheLock(Call call) {
    sound.busy = true;
    SDL_UnlockMutex(sound.lock);
    call();
    SDL_LockMutex(sound.lock);
    sound.busy = false;
}

// The output's thread: opens the output when asked, closes it when asked,
// and watches an open one; a lost output is closed and opened again until
// it opens, and the music then joins at the show's moment.
int SDLCALL RunOutput(void*) {
    char reason[256];
    SDL_LockMutex(sound.lock);
    uint32_t lastLook = SDL_GetTicks();
    for (;;) {
        const uint32_t now = SDL_GetTicks();
        const uint32_t sinceLastLook = now - lastLook;
        lastLook = now;
        if (sound.exiting) {
            SDL_CondWaitTimeout(sound.changed, sound.lock, kWatchMs);
            continue;
        }
        if (sound.output == kOutputOpening ||
            (sound.output == kOutputLost && (int32_t)(now - sound.nextTryMs) >= 0)) {
            bool opened = false;
            OutsideTheLock([&] { opened = OpenOutput(reason, sizeof reason); });
            if (opened) {
                sound.output = kOutputOpen;
                JoinMusic();
            } else if (sound.output == kOutputOpening) {
                sound.output = kOutputClosed;
                TellNoSound(reason);
            } else {
                sound.nextTryMs = SDL_GetTicks() + kRetryMs;
            }
            SDL_CondBroadcast(sound.changed);
            continue;
        }
        if (sound.output == kOutputOpen && sound.closeAsked) {
            DropMusic();
            OutsideTheLock([] { CloseOutput(); });
            sound.output = kOutputClosed;
            sound.closeAsked = false;
            SDL_CondBroadcast(sound.changed);
            continue;
        }
        if (sound.output == kOutputOpen && OutputLost(now, sinceLastLook)) {
            std::fprintf(stderr, "ambrelune: the sound output was lost; opening it again\n");
            std::fflush(stderr);
            DropMusic();
            // Lost from now: the show's way out need not wait for this close.
            sound.output = kOutputLost;
            OutsideTheLock([] { CloseOutput(); });
            sound.nextTryMs = SDL_GetTicks();
            SDL_CondBroadcast(sound.changed);
            continue;
        }
        sound.closeAsked = false;
        SDL_CondWaitTimeout(sound.changed, sound.lock, kWatchMs);
    }
}

// Waits under the lock until `done` holds or `waitMs` have passed.
template <typename Done>
bool AwaitOutput(uint32_t waitMs, Done done) {
    const uint32_t start = SDL_GetTicks();
    while (!done()) {
        uint32_t waited = SDL_GetTicks() - start;
        if (waited >= waitMs) return false;
        SDL_CondWaitTimeout(sound.changed, sound.lock, waitMs - waited);
    }
    return true;
}

// The process is going: nothing more is closed or opened, and nothing
// waits for the sound server.
void LeaveOutput() {
    if (!sound.lock) return;
    SDL_LockMutex(sound.lock);
    sound.exiting = true;
    SDL_UnlockMutex(sound.lock);
}

// The output's thread, once a process; false when it cannot be had.
bool StartOutputThread() {
    if (sound.lock) return sound.thread != nullptr;
    sound.lock = SDL_CreateMutex();
    sound.changed = SDL_CreateCond();
    if (!sound.lock || !sound.changed) {
        TellNoSound(SDL_GetError());
        return false;
    }
    sound.thread = SDL_CreateThread(RunOutput, "sound output", nullptr);
    if (!sound.thread) {
        TellNoSound(SDL_GetError());
        return false;
    }
    SDL_DetachThread(sound.thread);
    SdlAtExit(LeaveOutput);
    return true;
}

// Asks the output opened (under the lock): a start after it failed, or
// while it is lost, tries again at once; one that runs is kept.
void AskOutputOpen() {
    if (sound.output == kOutputClosed) {
        sound.output = kOutputOpening;
        sound.openAskedMs = SDL_GetTicks();
    }
    if (sound.output == kOutputLost) sound.nextTryMs = SDL_GetTicks();
    sound.closeAsked = false;
    SDL_CondBroadcast(sound.changed);
}

}  // namespace

bool SdlSoundOutputHeld() {
    if (!sound.lock) return false;
    SDL_LockMutex(sound.lock);
    sound.exiting = true;
    bool held = sound.busy || sound.audioStarted;
    SDL_UnlockMutex(sound.lock);
    return held;
}

void SdlSoundStartEarly() {
    if (!StartOutputThread()) return;
    SDL_LockMutex(sound.lock);
    if (!sound.mixRate) {
        sound.mixRate = kShowMixRate;
        sound.softwareChannels = kShowSoftwareChannels;
    }
    AskOutputOpen();
    SDL_UnlockMutex(sound.lock);
}

bool FSOUND_Init(int mixRate, int channels, unsigned) {
    if (!StartOutputThread()) return false;
    SDL_LockMutex(sound.lock);
    sound.mixRate = mixRate;
    sound.softwareChannels = channels;
    if (sound.output != kOutputOpening) sound.openAskedMs = SDL_GetTicks();
    AskOutputOpen();
    // The second counts from the moment the opening was asked for, which
    // may be the start of the process's video (SdlSoundStartEarly).
    uint32_t waited = SDL_GetTicks() - sound.openAskedMs;
    bool answered = AwaitOutput(waited < kOpenWaitMs ? kOpenWaitMs - waited : 0,
                                [] { return sound.output == kOutputOpen || sound.output == kOutputClosed; });
    bool open = sound.output == kOutputOpen;
    if (!answered && sound.output == kOutputOpening) {
        TellNoSound("the sound server does not answer; the music joins the show when it does");
    }
    SDL_UnlockMutex(sound.lock);
    return open;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!fileName || !sound.lock || std::strlen(fileName) >= sizeof sound.slot.fileName) return nullptr;
    SDL_LockMutex(sound.lock);
    MusicSlot* slot = nullptr;
    if (!sound.slot.inUse) {
        if (sound.output == kOutputOpen && !sound.busy) {
            sound.slot.music = LoadMusic(fileName);
            if (sound.slot.music) slot = &sound.slot;
        } else if (sound.output != kOutputClosed) {
            // Opened later, when the output is there; a file that cannot
            // play is refused now all the same.
            size_t length = 0;
            MusicFileVerdict verdict = kMusicFileMissing;
            int descriptor = OpenMusicFile(fileName, sound.head, &length, &verdict);
            if (descriptor >= 0) {
                close(descriptor);
                slot = &sound.slot;
            }
        }
    }
    if (slot) {
        slot->inUse = true;
        std::strcpy(slot->fileName, fileName);
        slot->playAsked = false;
    }
    SDL_UnlockMutex(sound.lock);
    return (FSOUND_STREAM*)slot;
}

int FSOUND_Stream_Play(int, FSOUND_STREAM* stream) {
    if (!stream || stream != (FSOUND_STREAM*)&sound.slot) return -1;
    SDL_LockMutex(sound.lock);
    sound.slot.playAsked = true;
    sound.slot.playReadingMs = timeGetTime();
    int result = 0;
    // Without the output now, the music joins when it opens (JoinMusic).
    if (sound.output == kOutputOpen && !sound.busy && sound.slot.music) result = StartMusic(0) ? 0 : -1;
    SDL_UnlockMutex(sound.lock);
    return result;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    if (!stream || stream != (FSOUND_STREAM*)&sound.slot) return false;
    SDL_LockMutex(sound.lock);
    DropMusic();
    sound.slot.inUse = false;
    sound.slot.playAsked = false;
    SDL_UnlockMutex(sound.lock);
    return true;
}

void FSOUND_Close() {
    if (!sound.lock) return;
    SDL_LockMutex(sound.lock);
    if (sound.output == kOutputOpen) {
        sound.closeAsked = true;
        SDL_CondBroadcast(sound.changed);
        AwaitOutput(kCloseWaitMs, [] { return sound.output != kOutputOpen || !sound.closeAsked; });
    } else if (sound.output != kOutputClosed) {
        // Still opening, or lost: it is not opened again.
        sound.output = kOutputClosed;
        SDL_CondBroadcast(sound.changed);
    }
    SDL_UnlockMutex(sound.lock);
}
