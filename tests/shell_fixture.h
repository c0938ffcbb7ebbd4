// Puts the shell, the director, the recording effects and the platform
// double back to program start, for the shell's tests.
#pragma once

#include "platform/double/recording_double.h"
#include "scene/director.h"
#include "shell/main_loop.h"
#include "shell/named_music.h"
#include "shell/window_events.h"
#include "shell/scene_window.h"
#include "tests/effects_recorder.h"

inline void FreshProgram() {
    DoubleReset();
    ClearRecordedEffects();
    ResetDirector();
    ResetShellState();
    ResetNamedMusic();
}

// The logged arguments of the first call with that name at or after `from`.
inline std::string ArgsOf(const std::string& name, int from = 0) {
    int index = DoubleFindCall(name, from);
    return index < 0 ? "<not called>" : DoubleCalls()[index].args;
}
