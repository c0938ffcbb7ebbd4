// Web backend of platform/standard_streams.h: what the program prints goes
// to the browser's console already (Emscripten's runtime sends it there).
#include "platform/standard_streams.h"

void ConnectStandardStreams() {}
