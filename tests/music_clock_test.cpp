// The clock that follows the music (platform/music_clock/): alone it is the
// counter in milliseconds; while the music plays it follows the music as it
// leaves the output, within its bound, whatever the mixer's thread does,
// and a frame is drawn for the moment it is seen; it never goes back.
#include "platform/music_clock/music_clock.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <utility>
#include <vector>

namespace {

const int64_t kMs = 1000;
const int64_t kLatencyUs = 46 * kMs;  // from the mixer to leaving the output
const int64_t kBufferUs = 46 * kMs;   // each buffer the mixer hands over

// A mixer that hands a buffer of the music to the output at `atUs`, the
// music having reached `positionUs`; it leaves the output kLatencyUs later.
void Mixed(int64_t atUs, int64_t positionUs) {
    MusicPositionSeen((uint64_t)(atUs + kLatencyUs), positionUs, positionUs + kBufferUs);
}

int64_t Reading(int64_t counterUs) { return MusicClockReading((uint64_t)counterUs); }

TEST(MusicClock, AloneItIsTheCounterInMilliseconds) {
    ResetMusicClock();
    // Across the wrap of the milliseconds at 2^32; frames change nothing.
    for (int64_t counter : {0LL, 999LL, 1000LL, 123456789LL, 4294967295999LL, 4294967296000LL, 4294967296123456LL,
                            4294967296183456LL, 4294967296243456LL}) {
        EXPECT_EQ(MusicClockReading((uint64_t)counter), (uint32_t)((uint64_t)counter / 1000)) << counter;
        MusicClockFramePresented((uint64_t)counter + 50000);
    }
}

// The music starts at 1 s of the counter with the clock reading 1000 ms.
// The mixer hands a buffer every 46 ms, but notes the moment up to
// `jitterUs` late (its thread preempted after the mixing); at 3 s it stops
// for `stallUs`, and the output, with only kLatencyUs queued, runs dry. The
// clock must never go back, and must stay within its bound of what has
// left the output.
struct MixerRun {
    int64_t jitterUs;
    int64_t stallUs;
};

TEST(MusicClock, FollowsTheMusicAsItLeavesTheOutput) {
    for (MixerRun run :
         {MixerRun{0, 0}, MixerRun{12 * kMs, 0}, MixerRun{0, 400 * kMs}, MixerRun{12 * kMs, 700 * kMs}}) {
        ResetMusicClock();
        std::srand(7);
        const int64_t start = 1000 * kMs;
        EXPECT_EQ(Reading(start), 1000);
        FollowMusicFrom((uint64_t)start);
        int64_t position = 0, nextMix = start, previous = Reading(start);
        // The output: the moment each buffer starts to play, and its position.
        std::vector<std::pair<int64_t, int64_t>> played;
        bool stalled = false;
        for (int64_t now = start; now < start + 8000 * kMs; now += kMs) {
            if (now >= nextMix) {
                int64_t playEnd = played.empty() ? 0 : played.back().first + kBufferUs;
                played.push_back({std::max(now + kLatencyUs, playEnd), position});
                Mixed(now + (run.jitterUs ? std::rand() % run.jitterUs : 0), position);
                position += kBufferUs;
                nextMix += kBufferUs;
                if (!stalled && nextMix >= start + 3000 * kMs) {
                    nextMix += run.stallUs;
                    stalled = true;
                }
            }
            int64_t reading = Reading(now);
            ASSERT_GE(reading, previous) << "went back at " << now;
            previous = reading;
            // What has left the output by now.
            auto playing = std::find_if(played.rbegin(), played.rend(), [now](auto b) { return b.first <= now; });
            if (playing == played.rend()) continue;
            int64_t heard = playing->second + std::min(now - playing->first, kBufferUs);
            EXPECT_NEAR(reading - 1000, heard / kMs, (kMusicClockBoundUs + kMusicClockGapUs) / kMs + 2)
                << "jitter " << run.jitterUs << " stall " << run.stallUs << " at " << now;
        }
    }
}

TEST(MusicClock, WaitsForTheFirstSampleAndRunsOnAloneWhenTheMusicStops) {
    ResetMusicClock();
    const int64_t start = 5000 * kMs;
    Reading(start);
    FollowMusicFrom((uint64_t)start);
    Mixed(start + 2 * kMs, 0);
    // Until the first sample has left the output the clock waits at the
    // start, within its bound.
    EXPECT_EQ(Reading(start + 30 * kMs), 5000);
    EXPECT_EQ(Reading(start + 40 * kMs), 5010);
    Mixed(start + 48 * kMs, kBufferUs);
    EXPECT_EQ(Reading(start + 90 * kMs), 5000 + 90 - 46 - 2);
    // Stopped: on the counter from where it was, without a jump.
    StopFollowingMusic();
    EXPECT_EQ(Reading(start + 1090 * kMs), 5000 + 1090 - 46 - 2);
}

TEST(MusicClock, AnOutputThatFallsSilentForGoodHoldsTheShowOnlyABit) {
    ResetMusicClock();
    Reading(0);
    FollowMusicFrom(0);
    for (int64_t at = 0; at <= 2000 * kMs; at += kBufferUs) Mixed(at, at);
    // The last buffer, handed at 1978 ms, has left by 2070 ms; nothing
    // follows. The clock waits there for a second, then runs on alone.
    EXPECT_NEAR(Reading(2500 * kMs), 2024, kMusicClockBoundUs / kMs);
    EXPECT_NEAR(Reading(2900 * kMs), 2024, kMusicClockBoundUs / kMs);
    int64_t resumed = Reading(3200 * kMs);
    EXPECT_EQ(Reading(8200 * kMs), resumed + 5000);
}

TEST(MusicClock, AFrameIsDrawnForTheMiddleOfItsTimeOnTheScreen) {
    ResetMusicClock();
    const int64_t start = 0;
    Reading(start);
    FollowMusicFrom((uint64_t)start);
    // Frames of 60 ms: read at the top, presented 60 ms later.
    int64_t position = 0;
    for (int64_t now = start; now < start + 2000 * kMs; now += 60 * kMs) {
        while (position <= now - start) {
            Mixed(start + position, position);
            position += kBufferUs;
        }
        Reading(now);
        MusicClockFramePresented((uint64_t)(now + 60 * kMs));
    }
    // Heard 2000 - 46 ms of the music; a frame read now is seen 60 ms on
    // and stays 60 ms: it shows the music 90 ms ahead.
    int64_t now = start + 2000 * kMs;
    EXPECT_NEAR(Reading(now), 2000 - 46 + 90, kMusicClockBoundUs / kMs);
}

// A history of frames, then one more: the hold keeps only a cut, and only
// as long as it would be seen before its beat, learning the usual draw time
// from ordinary frames alone; nothing is held without the music.
struct Frame {
    int64_t drawUs;  // from its first reading to ready
    bool unusual;    // a warm-up step or a kept layer made
};
const Frame kUsual = {59 * kMs, false};
const Frame kWarmUp = {240 * kMs, true};

struct HoldCase {
    const char* what;
    std::vector<Frame> history;
    bool music;
    bool cut;
    int64_t pastCutMs;  // the last frame's reading minus the cut's moment
    int64_t drawUs;     // the last frame's
    int64_t holdUs;
};

TEST(MusicClock, OnlyACutIsHeldAndOnlyToItsBeat) {
    const std::vector<Frame> usual(12, kUsual);
    std::vector<Frame> warmUpLast = usual;
    warmUpLast.insert(warmUpLast.end(), {kWarmUp, kWarmUp, kWarmUp, kWarmUp});
    const std::vector<Frame> warmUpThenTwo = {kWarmUp, kWarmUp, kWarmUp, {20 * kMs, false}, {80 * kMs, false}};
    const std::vector<Frame> onlyWarmUp(6, kWarmUp);
    const int64_t slack = kMusicClockHoldSlackUs;
    const HoldCase cases[] = {
        {"a cut as slow as usual", usual, true, true, 0, 60 * kMs, 0},
        {"a cut within the slack", usual, true, true, 0, 58 * kMs, 0},
        {"a light cut after heavy frames", usual, true, true, 0, 12 * kMs, 47 * kMs - slack},
        {"held to its own moment, however far past the cut", usual, true, true, 20, 12 * kMs, 47 * kMs - slack},
        {"a slower cut", usual, true, true, 0, 90 * kMs, 0},
        {"an ordinary quick frame", usual, true, false, 0, 12 * kMs, 0},
        {"no music", usual, false, true, 0, 12 * kMs, 0},
        {"warm-up frames teach nothing", warmUpLast, true, true, 0, 12 * kMs, 47 * kMs - slack},
        {"of two, the lower middle", warmUpThenTwo, true, true, 0, 12 * kMs, 8 * kMs - slack},
        {"nothing usual learned yet", onlyWarmUp, true, true, 0, 12 * kMs, 0},
    };
    for (const HoldCase& c : cases) {
        ResetMusicClock();
        Reading(0);
        if (c.music) FollowMusicFrom(0);
        int64_t position = 0, now = 0;
        for (const Frame& frame : c.history) {
            for (; c.music && position <= now; position += kBufferUs) Mixed(position, position);
            Reading(now);
            if (frame.unusual) MusicClockFrameUnusual();
            EXPECT_EQ(MusicClockFrameReady((uint64_t)(now + frame.drawUs)), 0) << c.what;
            now += frame.drawUs + 1 * kMs;
            MusicClockFramePresented((uint64_t)now);
        }
        for (; c.music && position <= now; position += kBufferUs) Mixed(position, position);
        uint32_t reading = (uint32_t)Reading(now);
        if (c.cut) MusicClockFrameCut(reading - (uint32_t)c.pastCutMs);
        EXPECT_EQ(MusicClockFrameReady((uint64_t)(now + c.drawUs)), std::max<int64_t>(0, c.holdUs)) << c.what;
    }
}

}  // namespace
