// The web backend of the music player: the page's audio element, which
// streams and decodes the file itself. One element for the page's whole
// life, so a restart can never leave two copies playing. Without it (a
// held moment) every stream is null and the show runs silent.
#include "platform/sound.h"
#include "platform/web/web_page.h"

// The stream handle: there is only one stream, the element.
struct SceneMusicStream {
    bool open;
};

namespace {

struct WebSoundState {
    SceneMusicStream stream;
    bool outputStarted;
};

WebSoundState webSound = {};

}  // namespace

bool FSOUND_Init(int, int, unsigned) {
    webSound.outputStarted = true;
    return true;
}

FSOUND_STREAM* FSOUND_Stream_Open(const char* fileName, unsigned, int, int) {
    if (!webSound.outputStarted || !fileName || !web_music_open(fileName)) return nullptr;
    webSound.stream.open = true;
    return &webSound.stream;
}

int FSOUND_Stream_Play(int, FSOUND_STREAM* stream) {
    if (!stream || !stream->open) return -1;
    web_music_play();
    return 0;
}

bool FSOUND_Stream_Close(FSOUND_STREAM* stream) {
    if (!stream || !stream->open) return false;
    web_music_stop();
    stream->open = false;
    return true;
}

void FSOUND_Close() {
    if (webSound.stream.open) FSOUND_Stream_Close(&webSound.stream);
    webSound.outputStarted = false;
}
