// The show's only thread of control: opens the window, drains the message
// queue without ever waiting, draws a frame whenever the queue is empty,
// and watches Esc (quit) and F1 (toggle fullscreen, restart the show).
#include "shell/main_loop.h"

#include "platform/sound.h"
#include "platform/window_system.h"
#include "scene/director.h"
#include "shell/named_music.h"
#include "shell/scene_window.h"
#include "shell/window_events.h"

namespace {

// A window that could not be made is a failure, and the exit status says so.
const int kCreationFailedStatus = 1;
const int kColourBits = 32;

}  // namespace

int WinMain(HINSTANCE, HINSTANCE, char*, int) {
    MessageRecord message = {};
    bool quit = false;

    if (!CreateSceneWindow("ogl", 640, 480, kColourBits, shellState.fullscreen)) return kCreationFailedStatus;
    ReportUnplayedMusic();

    for (;;) {
        if (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            if (message.message == WM_QUIT) break;
            TranslateMessage(&message);
            DispatchMessageA(&message);
            continue;  // every queued message goes before the next frame
        }

        // A frame lasts long enough for a whole tap to fall between two
        // passes: a key counts when it is down now or was pressed since the
        // last pass. An Esc latched before a minimise is dropped here, not
        // kept for the restore.
        bool escapePressed = shellState.keys[VK_ESCAPE] || shellState.latch[VK_ESCAPE];
        shellState.latch[VK_ESCAPE] = 0;
        if (shellState.active) {
            if (escapePressed) {
                quit = true;
            } else {
                RenderFrame();
                SwapBuffers(shellState.dc);
            }
        }
        // F1 is honoured while minimised too, and in the pass that saw Esc.
        if (shellState.keys[VK_F1] || shellState.latch[VK_F1]) {
            shellState.keys[VK_F1] = 0;
            shellState.latch[VK_F1] = 0;
            DestroySceneWindow();
            shellState.fullscreen = !shellState.fullscreen;
            if (!CreateSceneWindow("Ambrelune", 800, 600, kColourBits, shellState.fullscreen)) {
                return kCreationFailedStatus;
            }
        }
        if (quit) break;
    }

    DestroySceneWindow();
    FSOUND_Stream_Close(musicStream);
    FSOUND_Close();
    // Esc ends the loop on an ordinary message, whose parameter is no status.
    return quit ? 0 : (int)message.wParam;
}
