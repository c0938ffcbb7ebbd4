// The director against the platform double and recording effects: the
// start-up order (the sound output and the stream opened before the time
// origin, the music started at it), the phase table at its edges, the end
// of the show, and the frame clock across a clock wrap and a restart.
#include <gtest/gtest.h>

#include "platform/double/recording_double.h"
#include "scene/director.h"
#include "tests/effects_recorder.h"

namespace {

void FreshStart(uint32_t clockMs) {
    DoubleReset();
    ClearRecordedEffects();
    ResetDirector();
    DoubleSetClock(clockMs);
}

std::vector<std::string> Names(std::initializer_list<const char*> names) {
    return std::vector<std::string>(names.begin(), names.end());
}

TEST(Director, StartUpRunsItsStepsInOrder) {
    FreshStart(1000);
    ASSERT_TRUE(InitScene());
    EXPECT_EQ(PlatformAndEffectCalls(),
              Names({"LoadSceneTextures", "FSOUND_Init", "FSOUND_Stream_Open", "timeGetTime", "timeGetTime",
                     "FSOUND_Stream_Play", "SeedSpriteField", "CreateTunnelQuadrics", "PlaceOverlayAnchors"}));
    const std::vector<DoubleCall>& calls = DoubleCalls();
    EXPECT_EQ(calls[DoubleFindCall("FSOUND_Init")].args, "44100 32 0");
    EXPECT_EQ(calls[DoubleFindCall("FSOUND_Stream_Open")].args, "but_tonight.mp3 mode=0x2000 0 0");
    EXPECT_EQ(calls[DoubleFindCall("FSOUND_Stream_Play")].args,
              "channel=-1 stream=" + std::to_string((uintptr_t)musicStream));
    EXPECT_EQ(demoStartMs, 1000u);
    EXPECT_EQ(lastFrameMs, 1000u);
}

TEST(Director, EachInstantDrawsItsPhaseThenTheBackdrop) {
    struct Case {
        uint32_t elapsed;
        const char* first;
        const char* second;
    };
    const Case cases[] = {
        {0, "DrawSpriteField", "DrawCollageOverlayA"},      {7999, "DrawSpriteField", "DrawCollageOverlayA"},
        {8000, "DrawCubeLattice", "DrawCollageOverlayA"},   {15999, "DrawCubeLattice", "DrawCollageOverlayA"},
        {16000, "DrawTitleOverlay", "DrawCollageOverlayB"}, {24000, "DrawCubeLattice", "DrawCollageOverlayB"},
        {32000, "DrawSpriteField", "DrawCollageOverlayB"},  {42999, "DrawSpriteField", "DrawCollageOverlayB"},
    };
    // One start-up near the top of the counter, so later instants wrap past 2^32.
    for (uint32_t origin : {5000u, 0xFFFFF000u}) {
        for (const Case& c : cases) {
            FreshStart(origin);
            InitScene();
            ClearRecordedEffects();
            DoubleSetClock(origin + c.elapsed);
            ASSERT_TRUE(RenderFrame());
            EXPECT_EQ(elapsedMs, c.elapsed);
            EXPECT_EQ(RecordedEffects(), Names({c.first, c.second, "DrawTunnelBackdrop", "DrawLetterboxBars"}))
                << "at " << c.elapsed << " ms from origin " << origin;
        }
    }
}

TEST(Director, TheShowEndsAt43000BeforeAnythingIsDrawn) {
    for (uint32_t elapsed : {43000u, 43001u, 600000u}) {
        FreshStart(0xFFFF0000u);
        InitScene();
        ClearRecordedEffects();
        DoubleSetClock(0xFFFF0000u + elapsed);
        unsigned exitCode = 99;
        try {
            RenderFrame();
            ADD_FAILURE() << "the show went on at " << elapsed << " ms";
        } catch (const DoubleProcessExit& exit) {
            exitCode = exit.exitCode;
        }
        EXPECT_EQ(exitCode, 0u);
        EXPECT_TRUE(RecordedEffects().empty());
        // The shutdown of the loop does not run: the music is left alone.
        EXPECT_EQ(DoubleCountCalls("FSOUND_Stream_Close"), 0);
        EXPECT_EQ(DoubleCountCalls("FSOUND_Close"), 0);
    }
}

TEST(Director, FrameClockMeasuresThePreviousFrame) {
    FreshStart(0xFFFFFF80u);
    InitScene();
    EXPECT_EQ(frameSeconds, 0.0f);  // the first frame after program start stands still

    // Frame ends 250 ms after start-up, across the wrap of the counter.
    DoubleSetClock(0xFFFFFF80u + 250u);
    RenderFrame();
    EXPECT_FLOAT_EQ(frameSeconds, 0.25f);
    EXPECT_EQ(lastFrameMs, 0x0000007Au);

    DoubleSetClock(lastFrameMs + 16);
    RenderFrame();
    EXPECT_FLOAT_EQ(frameSeconds, 0.016f);

    // A long pause has no clamp.
    DoubleSetClock(lastFrameMs + 10000);
    RenderFrame();
    EXPECT_FLOAT_EQ(frameSeconds, 10.0f);
}

TEST(Director, RestartKeepsFrameSecondsAndReplacesTheMusic) {
    FreshStart(0);
    InitScene();
    DoubleSetClock(20000);
    RenderFrame();
    float measured = frameSeconds;
    FSOUND_STREAM* firstStream = musicStream;

    DoubleSetClock(20500);
    InitScene();
    EXPECT_EQ(frameSeconds, measured);
    EXPECT_EQ(demoStartMs, 20500u);
    EXPECT_NE(musicStream, firstStream);
    EXPECT_EQ(DoubleLiveStreams(), 1) << "the earlier stream must be released";
    int close = DoubleFindCall("FSOUND_Stream_Close");
    ASSERT_GE(close, 0);
    EXPECT_EQ(DoubleCalls()[close].args, "stream=" + std::to_string((uintptr_t)firstStream));
    // Again the output and the stream first, the music at the new origin.
    int open = DoubleFindCall("FSOUND_Stream_Open", close);
    int origin = DoubleFindCall("timeGetTime", open);
    ASSERT_GT(open, close);
    ASSERT_GT(origin, open);
    EXPECT_EQ(DoubleFindCall("FSOUND_Stream_Play", origin), origin + 2);

    // The restarted show is back in its first phase.
    ClearRecordedEffects();
    DoubleSetClock(20600);
    RenderFrame();
    EXPECT_EQ(RecordedEffects().front(), "DrawSpriteField");
    EXPECT_EQ(RecordedEffects()[1], "DrawCollageOverlayA");
}

// A phase's first frame tells the clock of its cut and the cut's moment on
// the clock (across the wrap too); the first frame of a start-up, and the
// frames after a phase's first, tell nothing.
TEST(Director, APhasesFirstFrameIsNotedAsACut) {
    struct Frame {
        uint32_t elapsed;
        int cutAtMs;  // the phase start noted, or -1 for none
    };
    const Frame frames[] = {{500, -1},   {7999, -1},     {8010, 8000},   {8050, -1}, {16000, 16000},
                            {23990, -1}, {24030, 24000}, {32001, 32000}, {42000, -1}};
    for (uint32_t origin : {5000u, 0xFFFFE000u}) {
        FreshStart(origin);
        InitScene();
        for (const Frame& f : frames) {
            int before = DoubleCountCalls("NoteCutFrame");
            DoubleSetClock(origin + f.elapsed);
            RenderFrame();
            int cut = DoubleFindCall("NoteCutFrame");
            for (int next = cut; next >= 0; next = DoubleFindCall("NoteCutFrame", next + 1)) cut = next;
            if (f.cutAtMs < 0) {
                EXPECT_EQ(DoubleCountCalls("NoteCutFrame"), before) << origin << " " << f.elapsed;
            } else {
                ASSERT_EQ(DoubleCountCalls("NoteCutFrame"), before + 1) << origin << " " << f.elapsed;
                EXPECT_EQ(DoubleCalls()[cut].args, std::to_string(origin + (uint32_t)f.cutAtMs)) << f.elapsed;
            }
        }
        // A restart begins at its first phase without a cut.
        int before = DoubleCountCalls("NoteCutFrame");
        DoubleSetClock(origin + 42500);
        InitScene();
        RenderFrame();
        EXPECT_EQ(DoubleCountCalls("NoteCutFrame"), before) << origin;
    }
}

TEST(Director, NoMusicLeavesTheTimelineAsItIs) {
    FreshStart(0);
    DoubleFailNextCall("FSOUND_Init");
    ASSERT_TRUE(InitScene());
    EXPECT_EQ(musicStream, nullptr);
    ClearRecordedEffects();
    DoubleSetClock(8000);
    RenderFrame();
    EXPECT_EQ(RecordedEffects().front(), "DrawCubeLattice");
}

}  // namespace
