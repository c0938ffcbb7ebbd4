// The checks a music file passes before a decoder sees it: the format told
// by the first bytes, the headers a decoder would divide by, files that are
// not regular refused before they are opened, names printed on one line.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

#include "platform/music_file.h"

namespace {

using Bytes = std::vector<unsigned char>;

// Little-endian, as RIFF and Ogg store numbers. Bits above the low 16 are dropped, so a wider
// value is cut without a warning.
void Put16(Bytes& bytes, uint32_t value) {
    bytes.push_back(value & 0xFF);
    bytes.push_back(value >> 8 & 0xFF);
}
// The low half goes first, which keeps the whole number little-endian: 44100 (0xAC44) is written
// as 44 AC 00 00.
void Put32(Bytes& bytes, uint32_t value) {
    Put16(bytes, value & 0xFFFF);
    Put16(bytes, value >> 16);
}
// Writes no terminator, and stops at the first zero, so a tag with zeros inside it has to come
// from Text instead.
void PutText(Bytes& bytes, const char* text) {
    for (; *text; ++text) bytes.push_back((unsigned char)*text);
}

// Only the rate is written in 32 bits; the other fields must fit in 16. Nothing checks that they
// agree, which lets a case describe a header that contradicts itself.
struct WavFields {
    uint32_t encoding, channels, rate, blockAlign, bits;
};

// A WAV of one second's silence; `junk` bytes of another chunk before the
// format, `formatFirst` false puts the data chunk first.
Bytes Wav(WavFields fields, size_t junk = 0, bool formatFirst = true) {
    Bytes format, data(64, 0), body;
    Put16(format, fields.encoding);
    Put16(format, fields.channels);
    Put32(format, fields.rate);
    // Bytes per second, derived from the two fields: 44100 * 4 = 176400. A case with rate 0 or
    // block align 0 therefore has a zero here too.
    Put32(format, fields.rate * fields.blockAlign);
    Put16(format, fields.blockAlign);
    Put16(format, fields.bits);
    PutText(body, "WAVE");
    if (junk) {
        PutText(body, "JUNK");
        // The size written is the unpadded one, while the body is padded to an even length as RIFF
        // requires. With junk = 1001 the header says 1001 and 1002 bytes follow, so a reader that
        // ignores the pad byte looks for the format chunk one byte early.
        Put32(body, (uint32_t)junk);
        body.insert(body.end(), junk + (junk & 1), 0);
    }
    Bytes formatChunk, dataChunk;
    PutText(formatChunk, "fmt ");
    Put32(formatChunk, (uint32_t)format.size());
    formatChunk.insert(formatChunk.end(), format.begin(), format.end());
    PutText(dataChunk, "data");
    Put32(dataChunk, (uint32_t)data.size());
    dataChunk.insert(dataChunk.end(), data.begin(), data.end());
    const Bytes& first = formatFirst ? formatChunk : dataChunk;
    const Bytes& second = formatFirst ? dataChunk : formatChunk;
    body.insert(body.end(), first.begin(), first.end());
    body.insert(body.end(), second.begin(), second.end());
    Bytes file;
    PutText(file, "RIFF");
    // Counts from "WAVE" on, without these first 8 bytes: 4 + 24 for the format chunk + 72 for the
    // data chunk = 100 in a file of 108 bytes when there is no junk.
    Put32(file, (uint32_t)body.size());
    file.insert(file.end(), body.begin(), body.end());
    return file;
}

// The first Ogg page with a one-segment packet: `codec` then, for Vorbis,
// version, channels and rate.
Bytes Ogg(const char* codec, uint32_t channels, uint32_t rate) {
    Bytes page;
    PutText(page, "OggS");
    page.insert(page.end(), 22, 0);  // version, flags, granule, serial, sequence, checksum
    page.push_back(1);               // one segment
    page.push_back(30);              // of 30 bytes
    PutText(page, codec);
    Put32(page, 0);  // version
    page.push_back((unsigned char)channels);
    Put32(page, rate);
    // Fills the packet with zeros up to the 30 bytes its segment entry promises. After the 27-byte
    // header and the one-entry segment table, a Vorbis packet has 7 + 4 + 1 + 4 = 16 bytes set, so
    // 14 are added.
    page.resize(27 + 1 + 30, 0);
    return page;
}

// "fLaC" and a STREAMINFO block (type 0, 34 bytes) of that rate.
Bytes Flac(uint32_t rate, uint32_t blockType = 0) {
    Bytes file;
    PutText(file, "fLaC");
    // The top bit marks the last metadata block and the low seven hold its type. The three bytes
    // after it are the block's length, big-endian, unlike the numbers of the other formats here.
    file.push_back((unsigned char)(0x80 | blockType));
    file.push_back(0);
    file.push_back(0);
    file.push_back(34);
    Bytes info(34, 0);
    info[0] = 0x10;  // 4096 samples a block, at least and at most
    info[2] = 0x10;
    // The rate is 20 bits, high bits first, over two and a half bytes: 44100 (0xAC44) gives 0A, C4
    // and the upper half of 42. The lower half of that last byte starts with the channel count
    // less one.
    info[10] = rate >> 12 & 0xFF;
    info[11] = rate >> 4 & 0xFF;
    info[12] = (unsigned char)((rate & 0xF) << 4 | 1 << 1);  // and two channels
    file.insert(file.end(), info.begin(), info.end());
    return file;
}

// The bytes of a literal, the zeros inside it too.
template <size_t N>
Bytes Text(const char (&text)[N]) {
    // N counts the literal's closing zero, which is left out.
    return Bytes(text, text + N - 1);
}

// Works on its own copy. Cutting a plain WAV to 30 bytes leaves 10 of the 16 format bytes, as they
// start at byte 20.
Bytes Cut(Bytes bytes, size_t length) {
    bytes.resize(length);
    return bytes;
}

// The table separates two kinds of refusal: unknown for content that is not one of the accepted
// formats, even in a familiar container such as Ogg with Opus, and damaged for an accepted format
// whose header is cut short or holds unusable values.
TEST(MusicFile, HeadersAreTold) {
    // Consistent fields: 2 channels of 16 bits make a block of 4 bytes. Most WAV cases below
    // change one of them.
    const WavFields pcm = {1, 2, 44100, 4, 16};
    struct Case {
        const char* what;
        Bytes head;
        MusicFileVerdict verdict;
    };
    // clang-format off
    const Case cases[] = {
        {"a PCM WAV",                        Wav(pcm),                            kMusicFilePlayable},
        {"a WAV with a chunk before its format", Wav(pcm, 1001),                  kMusicFilePlayable},
        {"a WAV of 0 channels",              Wav({1, 0, 44100, 4, 16}),           kMusicFileDamaged},
        {"a WAV of rate 0",                  Wav({1, 2, 0, 4, 16}),               kMusicFileDamaged},
        {"a WAV of block align 0",           Wav({1, 2, 44100, 0, 16}),           kMusicFileDamaged},
        {"a WAV of 4-bit PCM",               Wav({1, 2, 44100, 1, 4}),            kMusicFileDamaged},
        {"a WAV of 0-bit samples",           Wav({3, 2, 44100, 8, 0}),            kMusicFileDamaged},
        {"a WAV whose block is too short",   Wav({1, 2, 44100, 2, 16}),           kMusicFileDamaged},
        {"a WAV with its data first",        Wav(pcm, 0, false),                  kMusicFileDamaged},
        {"a WAV cut inside its format",      Cut(Wav(pcm), 30), kMusicFileDamaged},
        {"a RIFF that is no WAV",            Text("RIFF\x10\0\0\0AVI LIST"),      kMusicFileUnknown},
        {"an Ogg Vorbis",                    Ogg("\x01vorbis", 2, 44100),         kMusicFilePlayable},
        {"an Ogg Vorbis of 0 channels",      Ogg("\x01vorbis", 0, 44100),         kMusicFileDamaged},
        {"an Ogg Vorbis of rate 0",          Ogg("\x01vorbis", 2, 0),             kMusicFileDamaged},
        {"an Ogg Opus",                      Ogg("OpusHead", 2, 48000),           kMusicFileUnknown},
        {"an Ogg page cut short",            Text("OggS\0\2garbage"),             kMusicFileDamaged},
        {"a FLAC",                           Flac(44100),                         kMusicFilePlayable},
        {"a FLAC of rate 0",                 Flac(0),                             kMusicFileDamaged},
        {"a FLAC without its STREAMINFO",    Flac(44100, 4),                      kMusicFileDamaged},
        {"an MP3 with its tag",              Text("ID3\x04\0\0\0\0\0\0"),         kMusicFilePlayable},
        {"an MP3 frame",                     Text("\xFF\xFB\x90\x64"),            kMusicFilePlayable},
        {"ADTS AAC",                         Text("\xFF\xF1\x50\x80"),            kMusicFileUnknown},
        {"words",                            Text("these are words, not music"),  kMusicFileUnknown},
        {"nothing",                          Bytes(),                             kMusicFileUnknown},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The empty case passes length 0 with a data pointer that may be null, so the length has
        // to be looked at before any byte.
        EXPECT_EQ(MusicVerdictOfHead(c.head.data(), c.head.size()), c.verdict) << c.what;
    }
}

TEST(MusicFile, OnlyRegularFilesAreOpened) {
    const std::string folder = testing::TempDir() + "ambrelune_music_file";
    mkdir(folder.c_str(), 0700);
    // The WAV is named .mp3 on purpose to the check: its verdict must come from its bytes, not its
    // extension.
    const std::string pipe = folder + "/pipe.mp3", wav = folder + "/tone.mp3", words = folder + "/words.mp3";
    // mkfifo fails on a name that already exists, so the pipe has to be removed at the end before
    // the test can run again in the same folder.
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
    const Bytes wavBytes = Wav({1, 2, 44100, 4, 16});
    const Bytes wordBytes = Text("these are words, not music");
    for (const auto& [name, bytes] : {std::pair{wav, wavBytes}, std::pair{words, wordBytes}}) {
        int file = open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        ASSERT_GE(file, 0);
        ASSERT_EQ(write(file, bytes.data(), bytes.size()), (ssize_t)bytes.size());
        close(file);
    }
    struct Case {
        std::string name;
        MusicFileVerdict verdict;
    };
    // A pipe with no writer would block an open for ever: this test would hang.
    const Case cases[] = {
        {pipe, kMusicFileNotRegular},          {"/dev/zero", kMusicFileNotRegular}, {folder, kMusicFileFolder},
        {folder + "/none", kMusicFileMissing}, {words, kMusicFileUnknown},          {wav, kMusicFilePlayable},
    };
    for (const Case& c : cases) EXPECT_EQ(MusicFileVerdictOf(c.name.c_str()), c.verdict) << c.name;

    // A playable file comes back open at its start, its head read.
    static unsigned char head[kMusicHeadBytes];
    size_t length = 0;
    MusicFileVerdict verdict = kMusicFileMissing;
    int file = OpenMusicFile(wav.c_str(), head, &length, &verdict);
    ASSERT_GE(file, 0);
    EXPECT_EQ(length, wavBytes.size());
    // Asks for the offset without moving it. Without a rewind after the head was read, it would be
    // 108 and a decoder would start past the header.
    EXPECT_EQ(lseek(file, 0, SEEK_CUR), 0);
    close(file);
    // rmdir removes only an empty folder, so the files go first.
    for (const std::string& name : {pipe, wav, words}) unlink(name.c_str());
    rmdir(folder.c_str());
}

// Control characters, DEL included, become visible escapes, so a newline in a name cannot begin a
// line of its own. UTF-8 bytes pass unchanged. Backslashes are not doubled, so the printed form
// cannot be turned back into the name with certainty.
TEST(MusicFile, NamesPrintOnOneLine) {
    struct Case {
        const char* name;
        const char* printed;
    };
    // clang-format off
    const Case cases[] = {
        {"track.mp3",                     "track.mp3"},
        {"a\nERROR: Lost The Display.",   "a\\nERROR: Lost The Display."},
        {"tab\there\r",                   "tab\\there\\r"},
        {"bell\a esc\x1b del\x7f",        "bell\\x07 esc\\x1B del\\x7F"},
        {"\xC3\xA9t\xC3\xA9.ogg",         "\xC3\xA9t\xC3\xA9.ogg"},
        {"C:\\music\\track.mp3",          "C:\\music\\track.mp3"},
    };
    // clang-format on
    for (const Case& c : cases) EXPECT_EQ(PrintableFileName(c.name), c.printed) << c.printed;
}

}  // namespace
