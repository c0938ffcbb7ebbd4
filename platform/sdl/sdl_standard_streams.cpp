// SDL2 backend of platform/standard_streams.h: a Linux process inherits its
// standard streams, from a terminal or wherever they were sent, so there
// is nothing to connect.
#include "platform/standard_streams.h"

void ConnectStandardStreams() {}
