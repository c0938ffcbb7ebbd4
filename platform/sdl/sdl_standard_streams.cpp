// SDL2 backend of platform/standard_streams.h: a Linux process inherits its
// standard streams, from a terminal or wherever they were sent. One that
// was started with some of them closed gets /dev/null in their place:
// otherwise the next files it opens (its X connection) take numbers 0 to
// 2, and the show's lines would be written into them.
#include <fcntl.h>
#include <unistd.h>

#include "platform/standard_streams.h"

void ConnectStandardStreams() {
    for (int stream = STDIN_FILENO; stream <= STDERR_FILENO; ++stream) {
        if (fcntl(stream, F_GETFD) != -1) continue;
        int opened = open("/dev/null", stream == STDIN_FILENO ? O_RDONLY : O_WRONLY);
        // The lowest free number: the closed stream's own.
        if (opened >= 0 && opened != stream) close(opened);
    }
}
