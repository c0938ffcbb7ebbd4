// The music track in the assets folder, opened as the show opens it: it
// decodes, lasts at least the show's 43 s, sounds in every phase and stays
// below full scale. Needs SDL_AUDIODRIVER=dummy on a machine without sound.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <string>

namespace {

constexpr int kRate = 44100;  // samples per second and channel
constexpr double kShowSeconds = 43.0;

std::string MusicPath() {
    const char* folder = std::getenv("AMBRELUNE_ASSETS");
    return std::string(folder ? folder : "assets") + "/but_tonight.mp3";
}

class MusicTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(0, SDL_Init(SDL_INIT_AUDIO)) << SDL_GetError();
        ASSERT_EQ(0, Mix_OpenAudio(kRate, AUDIO_S16SYS, 2, 1024)) << Mix_GetError();
        // Decoded chunks come in the device's format, which the sums below read.
        int rate = 0, channels = 0;
        Uint16 format = 0;
        ASSERT_EQ(1, Mix_QuerySpec(&rate, &format, &channels));
        ASSERT_EQ(kRate, rate);
        ASSERT_EQ(AUDIO_S16SYS, format);
        ASSERT_EQ(2, channels);
    }
    void TearDown() override {
        Mix_CloseAudio();
        SDL_Quit();
    }
};

TEST_F(MusicTest, TrackDecodesAndLastsTheShow) {
    Mix_Music* music = Mix_LoadMUS(MusicPath().c_str());
    ASSERT_NE(nullptr, music) << Mix_GetError();
    EXPECT_EQ(MUS_MP3, Mix_GetMusicType(music));
    EXPECT_GE(Mix_MusicDuration(music), kShowSeconds);
    Mix_FreeMusic(music);
}

// Decoded whole: every 8-second phase (the last one 32 to 43 s) is well
// above silence, and no sample reaches full scale.
TEST_F(MusicTest, EveryPhaseSoundsAndNothingClips) {
    Mix_Chunk* chunk = Mix_LoadWAV(MusicPath().c_str());
    ASSERT_NE(nullptr, chunk) << Mix_GetError();
    const int16_t* samples = reinterpret_cast<const int16_t*>(chunk->abuf);
    const size_t frames = chunk->alen / (2 * sizeof(int16_t));
    ASSERT_GE(frames, (size_t)(kShowSeconds * kRate));

    int peak = 0;
    for (size_t i = 0; i < frames * 2; ++i) peak = std::max(peak, std::abs((int)samples[i]));
    EXPECT_LT(peak, 32767 * 0.95) << "samples at or near full scale";

    const double phaseStarts[] = {0, 8, 16, 24, 32, 43};  // seconds
    for (int phase = 0; phase < 5; ++phase) {
        const size_t from = (size_t)(phaseStarts[phase] * kRate);
        const size_t to = (size_t)(phaseStarts[phase + 1] * kRate);
        double sum = 0;
        for (size_t i = from * 2; i < to * 2; ++i) sum += (double)samples[i] * samples[i];
        const double rmsDb = 20.0 * std::log10(std::sqrt(sum / ((to - from) * 2)) / 32768.0);
        EXPECT_GT(rmsDb, -30.0) << "phase from " << phaseStarts[phase] << " s";
    }
    Mix_FreeChunk(chunk);
}

}  // namespace
