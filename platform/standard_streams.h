// Standard output and standard error of the process, for the few lines the
// program prints about its command line and its music. Backends:
// sdl/sdl_standard_streams.cpp, win32/win32_standard_streams.cpp,
// web/web_standard_streams.cpp, and double/recording_double.cpp for the
// tests.
#pragma once

// Makes the streams reach the console the program was started from where
// the system leaves them unconnected: a Windows program of the windowed
// kind started from a console gets none of its own. Streams that were
// redirected stay where they were sent; a stream the process was started
// without gets the null device, so that no file opened later takes its
// number. Opens no window.
void ConnectStandardStreams();
