// The clock that follows the music: a counter plus an offset, the offset
// set again whenever the music's position, and the lead of the frames,
// say the clock is more than a bound away; readings never go back, so a
// clock ahead of the music waits for it instead.
#include "platform/music_clock/music_clock.h"

#include <algorithm>

namespace {

const int kFrameLeads = 5;  // the lead of the frames is the median of the latest few

struct MusicClockState {
    int64_t offsetUs;  // the clock is the counter plus this
    bool read;
    int64_t lastReadingUs;

    bool following;
    int64_t musicOriginUs;  // the clock at the music's start: its position 0
    // Position minus moment of the latest observations; how many are held.
    int64_t aheadUs[kMusicClockObservations];
    int observations;
    int nextObservation;
    int64_t handedEndUs;

    // Frames: the first reading since the last presentation, and the
    // presentation before; the latest leads, and how many are held.
    bool readSinceFrame;
    int64_t frameReadUs;
    int64_t framePresentedUs;
    bool presented;
    int64_t frameLeadsUs[kFrameLeads];
    int frameLeads;
    int nextFrameLead;
    // The latest draw times, from a frame's first reading to its being
    // ready to present.
    int64_t drawsUs[kFrameLeads];
    int draws;
    int nextDraw;

    // The frame being drawn (until it is presented): its first reading, and
    // what the show said of it. An unusual frame (a warm-up step, a layer
    // made) teaches neither the lead nor the draw time; a frame that shows
    // a cut may be held to its own moment.
    bool frameUnusual;
    bool frameCut;
};

MusicClockState state = {};

int64_t Median(const int64_t* values, int count) {
    if (count == 0) return 0;
    int64_t sorted[kFrameLeads];
    for (int i = 0; i < count; ++i) {
        int j = i;
        for (; j > 0 && sorted[j - 1] > values[i]; --j) sorted[j] = sorted[j - 1];
        sorted[j] = values[i];
    }
    // The lower middle of an even count: of two, the quicker frame, since a
    // hold too short shows a cut a little early, one too long costs a frame.
    return sorted[(count - 1) / 2];
}

int64_t FrameLeadUs() { return Median(state.frameLeadsUs, state.frameLeads); }

void Remember(int64_t value, int64_t* values, int* count, int* next) {
    values[*next] = value;
    *next = (*next + 1) % kFrameLeads;
    *count = std::min(*count + 1, kFrameLeads);
}

// The music's position minus the moment, by the least delayed observation.
int64_t AheadUs() { return *std::max_element(state.aheadUs, state.aheadUs + state.observations); }

// The moment the output has played all it was handed.
int64_t DryAtUs() { return state.handedEndUs - AheadUs(); }

// How much of the music has left the output at `counterUs`.
int64_t PlayedUs(int64_t counterUs) {
    return std::clamp<int64_t>(counterUs + AheadUs(), 0, std::max<int64_t>(state.handedEndUs, 0));
}

}  // namespace

void FollowMusicFrom(uint64_t nowUs) {
    int64_t now = (int64_t)nowUs + state.offsetUs;
    state.following = true;
    state.musicOriginUs = state.read ? std::max(now, state.lastReadingUs) : now;
    state.observations = 0;
    state.nextObservation = 0;
    state.handedEndUs = 0;
}

void MusicPositionSeen(uint64_t atUs, int64_t positionUs, int64_t handedEndUs) {
    if (!state.following) return;
    // The moment the output would have played all it had been handed.
    if (state.observations > 0 && (int64_t)atUs > DryAtUs() + kMusicClockGapUs) {
        state.observations = 0;
        state.nextObservation = 0;
    }
    state.aheadUs[state.nextObservation] = positionUs - (int64_t)atUs;
    state.nextObservation = (state.nextObservation + 1) % kMusicClockObservations;
    state.observations = std::min(state.observations + 1, kMusicClockObservations);
    state.handedEndUs = handedEndUs;
}

void StopFollowingMusic() { state.following = false; }

bool FollowingMusic() { return state.following && state.observations > 0; }

void MusicClockFramePresented(uint64_t atUs) {
    int64_t at = (int64_t)atUs;
    if (state.presented && state.readSinceFrame && !state.frameUnusual) {
        int64_t lead = (at - state.frameReadUs) + (at - state.framePresentedUs) / 2;
        Remember(lead, state.frameLeadsUs, &state.frameLeads, &state.nextFrameLead);
    }
    state.presented = true;
    state.framePresentedUs = at;
    state.readSinceFrame = false;
    state.frameUnusual = false;
    state.frameCut = false;
}

void MusicClockFrameUnusual() { state.frameUnusual = true; }

void MusicClockFrameCut(uint32_t) { state.frameCut = true; }

int64_t MusicClockFrameReady(uint64_t readyAtUs) {
    if (!state.readSinceFrame) return 0;
    int64_t draw = (int64_t)readyAtUs - state.frameReadUs;
    bool drawKnown = state.draws > 0;
    int64_t usualDraw = Median(state.drawsUs, state.draws);
    if (!state.frameUnusual) Remember(draw, state.drawsUs, &state.draws, &state.nextDraw);
    if (!FollowingMusic() || !state.frameCut || !drawKnown) return 0;
    // The lead assumed the usual draw time: a quicker frame would be seen
    // early by the difference, and is held to its own moment. Holding it
    // only to the cut's moment (its own less how far it is past the cut)
    // was tried: measured at the 16 s cut (heavy to light) through
    // pipewire-pulse, the cut then came 46 ms before its beat, against 30
    // when the frame waits for its own moment.
    int64_t early = usualDraw - draw;
    return std::clamp<int64_t>(early - kMusicClockHoldSlackUs, 0, kMusicClockHoldMostUs);
}

uint32_t MusicClockReading(uint64_t counterUs) {
    int64_t counter = (int64_t)counterUs;
    if (!state.readSinceFrame) {
        state.readSinceFrame = true;
        state.frameReadUs = counter;
    }
    int64_t clock = counter + state.offsetUs;
    if (state.following && state.observations > 0 && counter <= DryAtUs() + kMusicClockStaleUs) {
        int64_t target = state.musicOriginUs + PlayedUs(counter) + FrameLeadUs();
        if (target - clock > kMusicClockBoundUs || clock - target > kMusicClockBoundUs) {
            state.offsetUs += target - clock;
            clock = target;
        }
    }
    if (state.read && clock < state.lastReadingUs) clock = state.lastReadingUs;
    state.read = true;
    state.lastReadingUs = clock;
    return (uint32_t)((uint64_t)clock / 1000u);
}

void ResetMusicClock() { state = {}; }
