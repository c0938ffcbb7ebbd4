// The class register and posted-message queue shared by the SDL and web
// backends, and the message calls that need nothing else: translating
// (nothing to add), dispatching to the registered window procedure,
// posting the quit message, and the default window procedure.
#include "platform/win32_stand_in/own_queue.h"

#include <cstring>

#include "platform/window_system.h"

namespace {

const int kQueueLength = 16;

// The one class registered, and the messages posted and not yet taken.
struct OwnQueueState {
    char registeredClass[64] = "";
    WNDPROC windowProc = nullptr;
    MessageRecord postedQueue[kQueueLength] = {};
    int postedHead = 0, postedCount = 0;
};
OwnQueueState own;

}  // namespace

bool RegisterOwnClass(const WindowClassRecord* windowClass) {
    if (!windowClass || !windowClass->className || !windowClass->windowProc) return false;
    if (own.registeredClass[0] != '\0') return false;
    if (std::strlen(windowClass->className) >= sizeof own.registeredClass) return false;
    std::strcpy(own.registeredClass, windowClass->className);
    own.windowProc = windowClass->windowProc;
    return true;
}

bool UnregisterOwnClass(const char* className) {
    if (!IsOwnClass(className)) return false;
    own.registeredClass[0] = '\0';
    own.windowProc = nullptr;
    return true;
}

bool IsOwnClass(const char* className) {
    return className && own.registeredClass[0] != '\0' && std::strcmp(className, own.registeredClass) == 0;
}

void PostOwnMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (own.postedCount == kQueueLength) return;
    own.postedQueue[(own.postedHead + own.postedCount) % kQueueLength] = {window, message, wParam, lParam};
    ++own.postedCount;
}

bool TakeOwnPostedMessage(MessageRecord* message) {
    if (own.postedCount == 0) return false;
    *message = own.postedQueue[own.postedHead];
    own.postedHead = (own.postedHead + 1) % kQueueLength;
    --own.postedCount;
    return true;
}

bool TranslateMessage(const MessageRecord* message) {
    // The show reads no typed characters, so there is nothing to add.
    return message && (message->message == WM_KEYDOWN || message->message == WM_SYSKEYDOWN);
}

LRESULT DispatchMessageA(const MessageRecord* message) {
    if (!message || !own.windowProc) return 0;
    return own.windowProc(message->window, message->message, message->wParam, message->lParam);
}

// As on Windows, the quit message belongs to no window.
void PostQuitMessage(int exitCode) { PostOwnMessage(nullptr, WM_QUIT, (WPARAM)exitCode, 0); }

LRESULT DefWindowProcA(HWND, UINT, WPARAM, LPARAM) { return 0; }
