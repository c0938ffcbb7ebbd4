// The show, frame by frame at a fixed rate: its own start-up, director and
// effects, drawn offscreen on the virtual clock.
#pragma once

#include <cstdint>
#include <string>

// Opens the offscreen context, sets the projection as the show's window
// does for that size, and runs the show's start-up at the time origin.
bool OpenCaptureScene(int width, int height, std::string* why);
void CloseCaptureScene();

// Draws frame n at fps with the director's own frame routine. Frames must
// come in order from 0 and stop before VirtualFrameCount(fps): the motion
// and angles carry over from frame to frame as in the show.
void DrawCaptureFrame(uint32_t frameIndex, int fps);

// Reads the frame just drawn: width x height RGB, 3 bytes a pixel, top row
// first (as a video or a picture file holds it). readBuffer holds the same
// size and is the context's bottom-up copy.
void ReadCaptureFrame(unsigned char* rgbTopDown, unsigned char* readBuffer);
