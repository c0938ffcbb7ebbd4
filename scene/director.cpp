// The director: prepares each new rendering context for the show and draws
// the frame of the moment from a fixed five-phase timeline.
#include "scene/director.h"

#include <GL/gl.h>

#include <cstdlib>
#include <ctime>

#include "platform/clock.h"
#include "platform/process.h"
#include "scene/kept_layer.h"
#include "scene/overlays.h"
#include "scene/sprite_field.h"
#include "scene/textures.h"
#include "scene/tunnel.h"
#include "scene/warm_up.h"

namespace {

const char* const kDefaultMusicFile = "but_tonight.mp3";
const int kMixRateHz = 44100;
const int kSoftwareChannels = 32;

struct DirectorState {
    int drawnPhase = -1;  // the phase of the latest frame of this start-up; -1 before the first
};
DirectorState director;

}  // namespace

FSOUND_STREAM* musicStream = nullptr;
const char* musicFileName = kDefaultMusicFile;
bool soundOutputRunning = false;

bool InitScene() {
    LoadSceneTextures();

    // A restart after a display toggle must not leave the earlier music
    // playing under the new one, nor its stream open.
    if (musicStream) {
        FSOUND_Stream_Close(musicStream);
        musicStream = nullptr;
    }
    // The output and the stream are opened before the time origin, and the
    // music starts at it: opening them can take a good part of a second,
    // which the music would otherwise lose against the picture.
    soundOutputRunning = FSOUND_Init(kMixRateHz, kSoftwareChannels, 0);
    musicStream = FSOUND_Stream_Open(musicFileName, FSOUND_2D, 0, 0);
    demoStartMs = timeGetTime();
    lastFrameMs = timeGetTime();
    FSOUND_Stream_Play(FSOUND_FREE, musicStream);

    SeedSpriteField();
    SetFixedSceneState();

    // Seeded after the sprites are placed: the first field of a run comes
    // from the unseeded generator and so is the same on every run.
    std::srand((unsigned)std::time(nullptr));
    CreateTunnelQuadrics();
    PlaceOverlayAnchors();
    // The kept layers of an earlier window went with its context.
    ForgetKeptLayers();
    // The frames after the first compile what the later phases draw with.
    StartWarmUp();
    director.drawnPhase = -1;
    return true;
}

bool RenderFrame() {
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadIdentity();
    WarmUpStep();

    // Unsigned arithmetic keeps the difference right across a clock wrap.
    elapsedMs = timeGetTime() - demoStartMs;
    if (elapsedMs >= kShowLengthMs) ExitProcess(0);

    // A phase's first frame is a cut on the music's beat: the clock may
    // hold it until the beat is heard.
    const int phase = ScenePhaseAt(elapsedMs);
    if (director.drawnPhase >= 0 && phase != director.drawnPhase)
        NoteCutFrame(demoStartMs + ScenePhaseStartMs(phase));
    director.drawnPhase = phase;

    DrawShowMoment(elapsedMs);

    uint32_t now = timeGetTime();
    frameSeconds = (float)(now - lastFrameMs) * 0.001f;
    lastFrameMs = now;

    glFlush();
    return true;
}

void SetFixedSceneState() {
    glShadeModel(GL_SMOOTH);
    glClearColor(0.0f, 0.0f, 0.0f, 0.5f);
    glClearDepth(1.0);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LEQUAL);
    glEnable(GL_TEXTURE_2D);
    glHint(GL_PERSPECTIVE_CORRECTION_HINT, GL_NICEST);
}

void ResetDirector() {
    ResetFrameClock();
    director = DirectorState{};
    musicStream = nullptr;
    musicFileName = kDefaultMusicFile;
    soundOutputRunning = false;
}
