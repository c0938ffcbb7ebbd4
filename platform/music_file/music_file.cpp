// The checks a music file passes before a decoder sees it (music_file.h).
// The headers are read as their formats lay them out: a WAV's chunks, the
// first Ogg page's Vorbis identification packet, FLAC's STREAMINFO block.
#include "platform/music_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>

#ifndef O_NONBLOCK
#define O_NONBLOCK 0
#endif
#ifndef O_CLOEXEC
#define O_CLOEXEC 0
#endif
#ifndef O_BINARY
#define O_BINARY 0
#endif

namespace {

uint32_t Le16(const unsigned char* at) { return at[0] | (uint32_t)at[1] << 8; }
uint32_t Le32(const unsigned char* at) { return Le16(at) | Le16(at + 2) << 16; }

// The formats, by the bytes a file of that format starts with.
struct MusicSignature {
    const char* magic;
    MusicFormat format;
};

const MusicSignature musicSignatures[] = {
    {"RIFF", kMusicWav},  // and "WAVE" at byte 8, checked below
    {"OggS", kMusicOgg},
    {"fLaC", kMusicFlac},
    {"ID3", kMusicMp3},  // an MP3 that opens with its tag
};

// An MPEG audio frame header: 11 sync bits, a version other than the
// reserved one and a layer other than the reserved 0 (which ADTS AAC uses).
bool IsMpegFrameHeader(const unsigned char* head) {
    if (head[0] != 0xFF || (head[1] & 0xE0) != 0xE0) return false;
    unsigned version = (head[1] >> 3) & 0x3, layer = (head[1] >> 1) & 0x3;
    return version != 1 && layer != 0;
}

// The WAV formats the decoder plays, each with the sample sizes it takes.
const uint32_t kWavPcm = 1, kWavFloat = 3, kWavAlaw = 6, kWavMulaw = 7, kWavExtensible = 0xFFFE;

// A WAV's "fmt " chunk, found by walking the chunks after "WAVE". Every
// number the decoder divides by or sizes a sample frame with must be
// non-zero: channels, rate, block align and whole bytes a sample.
MusicFileVerdict WavVerdict(const unsigned char* head, size_t length) {
    size_t at = 12;
    while (at + 8 <= length) {
        uint32_t size = Le32(head + at + 4);
        if (std::memcmp(head + at, "fmt ", 4) == 0) {
            if (size < 16 || at + 8 + 16 > length) return kMusicFileDamaged;
            const unsigned char* fmt = head + at + 8;
            uint32_t encoding = Le16(fmt), channels = Le16(fmt + 2), rate = Le32(fmt + 4);
            uint32_t blockAlign = Le16(fmt + 12), bits = Le16(fmt + 14);
            if (channels == 0 || rate == 0 || blockAlign == 0) return kMusicFileDamaged;
            bool wholeBytes = bits >= 8 && bits % 8 == 0;
            if (encoding == kWavPcm || encoding == kWavFloat || encoding == kWavAlaw || encoding == kWavMulaw ||
                encoding == kWavExtensible) {
                if (!wholeBytes || blockAlign < channels * (bits / 8)) return kMusicFileDamaged;
            }
            return kMusicFilePlayable;
        }
        // The data before the format, or a chunk that runs past the file.
        if (std::memcmp(head + at, "data", 4) == 0) return kMusicFileDamaged;
        at += 8 + (size_t)size + (size & 1);
    }
    return kMusicFileDamaged;
}

// The first Ogg page holds one packet: Vorbis's identification header
// ("\x01vorbis", version, channels, rate). Another codec in Ogg (Opus,
// Speex) is no kind the show plays.
MusicFileVerdict OggVerdict(const unsigned char* head, size_t length) {
    if (length < 27) return kMusicFileDamaged;
    size_t segments = head[26], packet = 27 + segments;
    if (packet + 7 > length) return kMusicFileDamaged;
    if (std::memcmp(head + packet, "\x01vorbis", 7) != 0) {
        return std::memcmp(head + packet + 1, "vorbis", 6) == 0 ? kMusicFileDamaged : kMusicFileUnknown;
    }
    if (packet + 16 > length) return kMusicFileDamaged;
    uint32_t channels = head[packet + 11], rate = Le32(head + packet + 12);
    return channels == 0 || rate == 0 ? kMusicFileDamaged : kMusicFilePlayable;
}

// "fLaC", then the STREAMINFO block first: a 4-byte block header, 34 bytes
// whose 20 bits at byte 10 are the rate (0 is invalid).
MusicFileVerdict FlacVerdict(const unsigned char* head, size_t length) {
    if (length < 8 + 34) return kMusicFileDamaged;
    const unsigned char* block = head + 4;
    uint32_t type = block[0] & 0x7F, size = (uint32_t)block[1] << 16 | (uint32_t)block[2] << 8 | block[3];
    if (type != 0 || size < 34) return kMusicFileDamaged;
    const unsigned char* info = block + 4;
    uint32_t minBlock = info[0] << 8 | info[1];
    uint32_t rate = (uint32_t)info[10] << 12 | (uint32_t)info[11] << 4 | info[12] >> 4;
    return rate == 0 || minBlock < 16 ? kMusicFileDamaged : kMusicFilePlayable;
}

}  // namespace

MusicFormat MusicFormatOfHead(const unsigned char* head, size_t length) {
    for (const MusicSignature& signature : musicSignatures) {
        size_t size = std::strlen(signature.magic);
        if (length >= size && std::memcmp(head, signature.magic, size) == 0) {
            if (signature.format == kMusicWav && (length < 12 || std::memcmp(head + 8, "WAVE", 4) != 0)) continue;
            return signature.format;
        }
    }
    if (length >= 4 && IsMpegFrameHeader(head)) return kMusicMp3;
    return kMusicNoFormat;
}

MusicFileVerdict MusicVerdictOfHead(const unsigned char* head, size_t length) {
    switch (MusicFormatOfHead(head, length)) {
        case kMusicWav: return WavVerdict(head, length);
        case kMusicOgg: return OggVerdict(head, length);
        case kMusicFlac: return FlacVerdict(head, length);
        case kMusicMp3: return kMusicFilePlayable;  // the decoder skips what is no frame
        case kMusicNoFormat: break;
    }
    return kMusicFileUnknown;
}

int OpenMusicFile(const char* fileName, unsigned char* head, size_t* headLength, MusicFileVerdict* verdict) {
    *headLength = 0;
    struct stat info;
    if (stat(fileName, &info) != 0) {
        *verdict = kMusicFileMissing;
        return -1;
    }
    if (!S_ISREG(info.st_mode)) {
        *verdict = S_ISDIR(info.st_mode) ? kMusicFileFolder : kMusicFileNotRegular;
        return -1;
    }
    // Not blocking, and looked at again once open: the name may have been
    // pointed at a pipe in between.
    int file = open(fileName, O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_BINARY);
    if (file < 0) {
        *verdict = kMusicFileMissing;
        return -1;
    }
    if (fstat(file, &info) != 0 || !S_ISREG(info.st_mode)) {
        close(file);
        *verdict = kMusicFileNotRegular;
        return -1;
    }
    size_t got = 0;
    while (got < kMusicHeadBytes) {
        ssize_t part = read(file, head + got, kMusicHeadBytes - got);
        if (part < 0 && errno == EINTR) continue;
        if (part <= 0) break;
        got += (size_t)part;
    }
    *headLength = got;
    *verdict = MusicVerdictOfHead(head, got);
    if (*verdict != kMusicFilePlayable || lseek(file, 0, SEEK_SET) != 0) {
        if (*verdict == kMusicFilePlayable) *verdict = kMusicFileDamaged;
        close(file);
        return -1;
    }
    return file;
}

MusicFileVerdict MusicFileVerdictOf(const char* fileName) {
    static unsigned char head[kMusicHeadBytes];
    size_t length = 0;
    MusicFileVerdict verdict = kMusicFileMissing;
    int file = OpenMusicFile(fileName, head, &length, &verdict);
    if (file >= 0) close(file);
    return verdict;
}

std::string PrintableFileName(const char* fileName) {
    std::string printable;
    for (const unsigned char* at = (const unsigned char*)fileName; *at; ++at) {
        switch (*at) {
            case '\n': printable += "\\n"; break;
            case '\t': printable += "\\t"; break;
            case '\r': printable += "\\r"; break;
            default:
                if (*at < 0x20 || *at == 0x7F) {
                    char escaped[5];
                    std::snprintf(escaped, sizeof escaped, "\\x%02X", *at);
                    printable += escaped;
                } else {
                    printable += (char)*at;
                }
        }
    }
    return printable;
}
