// A music file before any decoder sees it: what kind of file it is, told
// from the file system and its first bytes, and whether its header holds a
// number a decoder would divide by (a WAV of 0 channels ends the process
// inside the decoder). Shared by the sound backends and the shell, which
// says why a named file is not heard. Plain C++, no sound library.
#pragma once

#include <cstddef>
#include <string>

enum MusicFormat { kMusicNoFormat, kMusicWav, kMusicOgg, kMusicFlac, kMusicMp3 };

enum MusicFileVerdict {
    kMusicFilePlayable,    // a known format whose header a decoder can take
    kMusicFileMissing,     // cannot be looked at or opened (errno says why)
    kMusicFileFolder,      // a folder
    kMusicFileNotRegular,  // a pipe, a device, a socket: opening could block or do harm
    kMusicFileUnknown,     // no format the show plays
    kMusicFileDamaged,     // a known format whose header is broken
};

// How many of the file's first bytes the checks read: the headers they
// look at, and room for the chunks a WAV may put before its format.
const size_t kMusicHeadBytes = 65536;

// The format the bytes a file starts with announce.
MusicFormat MusicFormatOfHead(const unsigned char* head, size_t length);
// The verdict on a file that starts with these bytes (the whole file when
// shorter than kMusicHeadBytes): playable, of no known kind, or damaged.
MusicFileVerdict MusicVerdictOfHead(const unsigned char* head, size_t length);

// Opens a music file for reading without ever blocking on it: anything but
// a regular file is refused before it is opened. Reads its head into
// `head` (kMusicHeadBytes) and gives the verdict; on kMusicFilePlayable
// returns the descriptor, positioned at the start, else -1 (errno set for
// kMusicFileMissing).
int OpenMusicFile(const char* fileName, unsigned char* head, size_t* headLength, MusicFileVerdict* verdict);

// The verdict on a file by its name, the file closed again.
MusicFileVerdict MusicFileVerdictOf(const char* fileName);

// A file name as one line can show it: control characters as \n, \t,
// \xNN; every other byte (UTF-8 too) as it is.
std::string PrintableFileName(const char* fileName);
