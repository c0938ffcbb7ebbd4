// The process entry and its message loop.
#pragma once

#include "platform/win_defs.h"

int WinMain(HINSTANCE instance, HINSTANCE previousInstance, char* commandLine, int showCommand);
