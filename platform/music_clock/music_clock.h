// The show's millisecond clock as a backend keeps it when its sound output
// can tell how far the music has got: alone it is the backend's own
// counter; while the music plays it follows the music as it leaves the
// output, so that what is heard and what is seen stay together however the
// mixer or the machine falls behind. Shared by the SDL and Win32 backends;
// plain arithmetic, no platform calls. Times are microseconds of the
// backend's monotonic counter. The caller serialises the calls (the SDL
// backend notes mixed music from its audio thread).
#pragma once

#include <cstdint>

// How far the clock may be from the music before it is set to it. Within
// the bound it runs on the counter alone, so that the estimate's jitter
// never reaches the picture.
const int64_t kMusicClockBoundUs = 10000;
// Observations of the music's position are weighed over this many of the
// latest: the one least delayed among them counts. One that comes more than
// kMusicClockGapUs after the output would have run dry of what was handed
// to it starts the weighing afresh: the output did run dry, and the music
// fell behind.
const int kMusicClockObservations = 8;
const int64_t kMusicClockGapUs = 15000;
// An output that has played all it was handed and gets nothing more for
// this long (a lost device, a dead server) no longer holds the show: the
// clock runs on alone until the music moves again.
const int64_t kMusicClockStaleUs = 1000000;

// The music starts at `nowUs`: its position 0 is handed to the output now,
// and the clock's reading now is the show time at which it is heard.
void FollowMusicFrom(uint64_t nowUs);
// At `atUs` the music's position `positionUs` left the output; no more than
// `handedEndUs` of it has been handed to the output so far. An observation
// taken late (a thread woken late) makes the music look behind; of the
// latest few, the one that puts the music furthest ahead is believed.
void MusicPositionSeen(uint64_t atUs, int64_t positionUs, int64_t handedEndUs);
// The music stopped: the clock runs on from where it is, on the counter.
void StopFollowingMusic();
// Whether the clock follows the music now (it plays, and has been seen).
bool FollowingMusic();

// A frame was presented at `atUs`. While the music plays, a frame is drawn
// for the moment it is seen: the clock then leads by the time from a
// frame's first clock reading to its presentation, and half a frame more,
// the middle of the time it stays on the screen.
void MusicClockFramePresented(uint64_t atUs);

// What the show says of the frame being drawn (after its first reading,
// before it is presented). An unusual frame does more than draw the show (a warm-up
// step, a kept layer made): neither its draw time nor its lead is learned.
// A frame that shows a cut, the first moment of a part of the show that
// begins at the clock reading `cutMs`, may be held (MusicClockFrameReady).
void MusicClockFrameUnusual();
void MusicClockFrameCut(uint32_t cutMs);

// A frame read from the clock is drawn and ready to present at `readyAtUs`
// (before MusicClockFramePresented). While the music plays, returns how
// long to hold it first: the lead assumes the usual draw time (the median
// of the latest ordinary frames', the lower middle of an even count), so a
// cut drawn much quicker than that (the first frame of a light phase after
// a heavy one) would be seen before its beat. Only a cut is held, and only
// as long as that lands it on its beat: less the time its own moment is
// already past the cut's, less kMusicClockHoldSlackUs (which spares the
// ordinary jitter of frames a wait), never more than kMusicClockHoldMostUs.
// Ordinary frames are never held: a moment of steady motion seen a little
// early shows nothing, and a held frame would cost the frame rate.
int64_t MusicClockFrameReady(uint64_t readyAtUs);
const int64_t kMusicClockHoldSlackUs = 4000;
const int64_t kMusicClockHoldMostUs = 250000;

// The clock's reading at counter time `counterUs`, in milliseconds modulo
// 2^32. Never earlier than the reading before it.
uint32_t MusicClockReading(uint64_t counterUs);

// Back to program start (for tests).
void ResetMusicClock();
