// The music player: start the sound output, stream one file, stop. Every
// call is harmless when an earlier one failed; a null stream is skipped.
#pragma once

typedef struct SceneMusicStream FSOUND_STREAM;

enum : unsigned { FSOUND_2D = 0x2000 };
enum : int { FSOUND_FREE = -1 };

// Starts the output (mixing rate in Hz, software channels). Starting again
// while it runs leaves the one running output in place.
bool FSOUND_Init(int mixRate, int channels, unsigned flags);
// Opens a file as a stream; null when it cannot be opened or decoded.
FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned mode, int offset, int length);
// Starts a stream playing once; channel FSOUND_FREE takes any free channel.
int FSOUND_Stream_Play(int channel, FSOUND_STREAM* stream);
// Stops and releases a stream.
bool FSOUND_Stream_Close(FSOUND_STREAM* stream);
// Shuts the output down.
void FSOUND_Close();
