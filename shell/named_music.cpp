// The music file named on the command line, and the report when it is not
// heard: the file cannot be read, or is no music the sound output can
// play. When there is no sound output at all, the sound backend says so
// itself ("ambrelune: no sound: ..."), once, and the track adds nothing.
#include "shell/named_music.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "scene/director.h"

namespace {

std::string namedFile;  // empty: the show's own track

}  // namespace

void NameMusicFile(const std::string& fileName) {
    namedFile = fileName;
    musicFileName = namedFile.c_str();
}

void ReportUnplayedMusic() {
    // Without a sound output the backend has said why, once: the track
    // adds nothing to that.
    if (namedFile.empty() || musicStream || !soundOutputRunning) return;
    const char* name = namedFile.c_str();
    struct stat info;
    std::FILE* file = nullptr;
    if (stat(name, &info) == 0 && S_ISDIR(info.st_mode)) {
        std::fprintf(stderr, "ambrelune: '%s' is a folder, not a music file; the show runs silent\n", name);
    } else if (!(file = std::fopen(name, "rb"))) {
        std::fprintf(stderr, "ambrelune: cannot open '%s': %s; the show runs silent\n", name,
                     std::strerror(errno));
    } else {
        std::fclose(file);
        std::fprintf(stderr,
                     "ambrelune: '%s' cannot be played: no music of a kind the show knows; "
                     "the show runs silent\n",
                     name);
    }
    std::fflush(stderr);
}

void ResetNamedMusic() { namedFile.clear(); }
