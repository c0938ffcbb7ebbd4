// Web backend, the page's events as window messages: keys by the browser's
// code for their place on the keyboard (KeyboardEvent.code), mapped to the
// virtual-key codes the SDL and Win32 backends send; the page hidden or
// shown as minimised or restored; its focus as activation. A new page size
// makes no message (the show's window keeps its size): it is only reported,
// for the window system to place the picture again. The page (web_page.js)
// hands each event over as the browser gave it.
#include <cstdlib>
#include <cstring>

#include "platform/web/web_page.h"
#include "platform/win_defs.h"

namespace {

struct CodeMapping {
    const char* code;
    WPARAM virtualKey;
};

// clang-format off
const CodeMapping codeTable[] = {
    {"Backspace", VK_BACK},       {"Tab", VK_TAB},          {"Enter", VK_RETURN},   {"NumpadEnter", VK_RETURN},
    {"ShiftLeft", VK_SHIFT},      {"ShiftRight", VK_SHIFT}, {"ControlLeft", VK_CONTROL},
    {"ControlRight", VK_CONTROL}, {"AltLeft", VK_MENU},     {"AltRight", VK_MENU},  {"Pause", VK_PAUSE},
    {"CapsLock", VK_CAPITAL},     {"Escape", VK_ESCAPE},    {"Space", VK_SPACE},    {"PageUp", VK_PRIOR},
    {"PageDown", VK_NEXT},        {"End", VK_END},          {"Home", VK_HOME},      {"ArrowLeft", VK_LEFT},
    {"ArrowUp", VK_UP},           {"ArrowRight", VK_RIGHT}, {"ArrowDown", VK_DOWN}, {"Insert", VK_INSERT},
    {"Delete", VK_DELETE},
};
// clang-format on

// What the events leave behind: whether the page was last seen hidden.
struct PageEventsState {
    bool pageHidden = false;
};
PageEventsState pageState;

bool StartsWith(const char* text, const char* prefix, const char** rest) {
    size_t length = std::strlen(prefix);
    if (std::strncmp(text, prefix, length) != 0) return false;
    *rest = text + length;
    return true;
}

// The virtual-key code of a key, or 0 for a key the show has no code for.
WPARAM VirtualKeyOfCode(const char* code) {
    const char* rest = nullptr;
    if (StartsWith(code, "Key", &rest) && rest[0] >= 'A' && rest[0] <= 'Z' && rest[1] == '\0') return rest[0];
    if (StartsWith(code, "Digit", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0') return rest[0];
    if (StartsWith(code, "Numpad", &rest) && rest[0] >= '0' && rest[0] <= '9' && rest[1] == '\0')
        return VK_NUMPAD0 + (WPARAM)(rest[0] - '0');
    if (StartsWith(code, "F", &rest) && rest[0] >= '1' && rest[0] <= '9') {
        char* end = nullptr;
        long number = std::strtol(rest, &end, 10);
        if (*end == '\0' && number >= 1 && number <= 12) return VK_F1 + (WPARAM)(number - 1);
        return 0;
    }
    for (const CodeMapping& mapping : codeTable) {
        if (std::strcmp(mapping.code, code) == 0) return mapping.virtualKey;
    }
    return 0;
}

bool KeyMessage(bool down, const char* code, bool repeat, bool altHeld, MessageRecord* message) {
    WPARAM virtualKey = VirtualKeyOfCode(code);
    if (virtualKey == 0) return false;
    // F10, Alt itself and keys held with Alt are system keys.
    bool system = virtualKey == VK_F10 || virtualKey == VK_MENU || altHeld;
    message->message = down ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    message->wParam = virtualKey;
    // Repeat count 1; bit 30: the key was already down (auto-repeat, or any key-up).
    message->lParam = 1 | ((repeat || !down) ? (1 << 30) : 0);
    return true;
}

void ActivationMessage(UINT state, bool minimised, MessageRecord* message) {
    message->message = WM_ACTIVATE;
    message->wParam = MAKELONG((uint16_t)state, minimised ? 1 : 0);
    message->lParam = 0;
}

// One browser event as a message; false for an event that makes none.
bool PageMessage(const char* type, const char* code, bool repeat, bool altHeld, bool hidden,
                 MessageRecord* message, bool* resized) {
    if (std::strcmp(type, "keydown") == 0) return KeyMessage(true, code, repeat, altHeld, message);
    if (std::strcmp(type, "keyup") == 0) return KeyMessage(false, code, repeat, altHeld, message);
    if (std::strcmp(type, "visibilitychange") == 0) {
        if (hidden == pageState.pageHidden) return false;
        pageState.pageHidden = hidden;
        // Hidden is minimised, shown again is restored.
        ActivationMessage(hidden ? WA_INACTIVE : WA_ACTIVE, hidden, message);
        return true;
    }
    // A focus change carries the minimised state as it stands.
    if (std::strcmp(type, "focus") == 0 || std::strcmp(type, "blur") == 0) {
        ActivationMessage(type[0] == 'f' ? WA_ACTIVE : WA_INACTIVE, pageState.pageHidden, message);
        return true;
    }
    if (std::strcmp(type, "resize") == 0) *resized = true;
    return false;
}

}  // namespace

bool TakePageMessage(MessageRecord* message, bool* resized) {
    char type[24], code[32];
    int repeat = 0, altHeld = 0, hidden = 0;
    while (web_take_event(type, sizeof type, code, sizeof code, &repeat, &altHeld, &hidden)) {
        if (PageMessage(type, code, repeat != 0, altHeld != 0, hidden != 0, message, resized)) return true;
    }
    return false;
}
