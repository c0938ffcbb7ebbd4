// The music file named on the command line, and the report when it is not
// heard: the file cannot be read, is no regular file, is no music the
// sound output can play, or is damaged. When there is no sound output at
// all, the sound backend says so itself ("ambrelune: no sound: ..."),
// once, and the track adds nothing. Names are printed with their control
// characters escaped, so that a name cannot print a line of its own.
#include "shell/named_music.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "platform/music_file.h"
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
    const std::string name = PrintableFileName(namedFile.c_str());
    const MusicFileVerdict verdict = MusicFileVerdictOf(namedFile.c_str());
    const char* why = nullptr;
    switch (verdict) {
        case kMusicFileMissing:
            std::fprintf(stderr, "ambrelune: cannot open '%s': %s; the show runs silent\n", name.c_str(),
                         std::strerror(errno));
            break;
        case kMusicFileFolder:
            std::fprintf(stderr, "ambrelune: '%s' is a folder, not a music file; the show runs silent\n",
                         name.c_str());
            break;
        case kMusicFileNotRegular: why = "it is not a regular file (a pipe or a device)"; break;
        case kMusicFileUnknown: why = "no music of a kind the show knows"; break;
        // A file that passes every check but the decoder's is damaged further in.
        case kMusicFileDamaged:
        case kMusicFilePlayable: why = "the file is damaged"; break;
    }
    if (why)
        std::fprintf(stderr, "ambrelune: '%s' cannot be played: %s; the show runs silent\n", name.c_str(), why);
    std::fflush(stderr);
}

void ResetNamedMusic() { namedFile.clear(); }
