// Encoding through the ffmpeg program: raw RGB frames go down a pipe into
// an ffmpeg child that encodes H.264, decodes and encodes the music to AAC
// (or a silent track), cuts both at the show's length and writes the MP4.
#pragma once

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <string>

struct EncoderSettings {
    int width = 0, height = 0, fps = 0;
    bool lossless = false;
    std::string music;       // empty: a silent audio track
    uint32_t lengthMs = 0;   // both streams are cut here
    std::string outputPath;  // written as MP4 whatever its name
};

// True when ffmpeg decodes at least some audio from the file.
bool MusicDecodes(const std::string& path);

// Starts the encoder. stopRequested is looked at while a frame waits for
// the pipe, so an interrupt is not held up by a busy encoder.
bool StartEncoder(const EncoderSettings& settings, const volatile sig_atomic_t* stopRequested, std::string* why);
// Hands one frame (width x height RGB, top row first) to the encoder; it
// is copied into the pipe before the call returns. False when the encoder
// has gone or a stop was requested.
bool WriteEncoderFrame(const unsigned char* rgb, size_t bytes);
// Ends the input and waits for the file to be complete.
bool FinishEncoder(std::string* why);
// Stops the encoder at once and waits for it to go.
void AbortEncoder();
