// Controls of the recording platform double that the tests link in place
// of the SDL backend: it logs every platform call in order, fails chosen
// calls, answers message boxes, and runs a clock the test sets.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/win_defs.h"

// One logged call: its name and its arguments as text, e.g.
// {"CreateWindowExA", "ogl 640x480 style=0x86000000 exstyle=0x40000"}.
struct DoubleCall {
    std::string name;
    std::string args;
};

// ExitProcess throws this instead of ending the test process.
struct DoubleProcessExit {
    unsigned exitCode;
};

// Thrown when a loop under test polls more often than the test allows.
struct DoublePollLimit {};

// Back to a fresh machine: empty log, no failures, clock at 0, empty queue,
// no window class, desktop display mode.
void DoubleReset();

const std::vector<DoubleCall>& DoubleCalls();
std::vector<std::string> DoubleCallNames();
// Index of the first logged call with that name at or after `from`, or -1.
int DoubleFindCall(const std::string& name, int from = 0);
int DoubleCountCalls(const std::string& name);

// The next call with this name fails the way the shell expects.
void DoubleFailNextCall(const std::string& name);
// The screen offers exactly this one mode (default 640x480 at 32 bits).
void DoubleSetScreenModes(std::vector<DisplayModeRequest> modes);
// How many displays CountDisplays reports (default 1; -1: no window system).
void DoubleSetDisplayCount(int count);
void DoubleSetMessageBoxAnswer(int answer);

void DoubleSetClock(uint32_t ms);
// Every clock reading advances the clock by this much after it is read.
void DoubleSetClockStep(uint32_t ms);
uint32_t DoubleClock();

// Messages the loop will take, in order.
void DoubleQueueMessage(UINT message, WPARAM wParam, LPARAM lParam);
// Called whenever PeekMessageA finds the queue empty, with the count of
// such empty polls so far; it may queue messages or move the clock.
void DoubleOnIdle(std::function<void(int emptyPolls)> hook);
void DoubleSetPollLimit(int emptyPolls);
// Called on every SwapBuffers with the count of swaps so far.
void DoubleOnSwap(std::function<void(int swaps)> hook);

// State the double keeps of the screen.
bool DoubleDisplayModeChanged();
int DoubleLiveWindows();
bool DoubleCursorVisible();
bool DoubleClassRegistered();
int DoubleLiveStreams();
bool DoubleSoundRunning();
