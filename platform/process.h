// Ending the process from inside the show. The backend puts the desktop
// display mode back and closes the audio device before the process goes.
#pragma once

[[noreturn]] void ExitProcess(unsigned exitCode);
