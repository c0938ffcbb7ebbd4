// The web backend's translation of the page's events into window messages,
// compiled natively: the browser's events are handed in here as the page
// would hand them over, and the messages must be the ones the SDL backend
// sends for the same keys and states.
#include <gtest/gtest.h>

#include <cstdio>
#include <deque>
#include <string>

#include "platform/web/web_page.h"
#include "platform/win_defs.h"

namespace {

struct PageEvent {
    std::string type, code;
    bool repeat, altHeld, hidden;
};
std::deque<PageEvent> pageEvents;

}  // namespace

// The page's side, as web_page.js answers it.
extern "C" int web_take_event(char* type, int typeLength, char* code, int codeLength, int* repeat, int* altHeld,
                              int* hidden) {
    if (pageEvents.empty()) return 0;
    const PageEvent& event = pageEvents.front();
    std::snprintf(type, (size_t)typeLength, "%s", event.type.c_str());
    std::snprintf(code, (size_t)codeLength, "%s", event.code.c_str());
    *repeat = event.repeat;
    *altHeld = event.altHeld;
    *hidden = event.hidden;
    pageEvents.pop_front();
    return 1;
}

namespace {

const LPARAM kFirstPress = 1, kAlreadyDown = 1 | (1 << 30);

struct KeyCase {
    const char* type;
    const char* code;
    bool repeat, altHeld;
    UINT message;  // 0: no message
    WPARAM virtualKey;
    LPARAM lParam;
};

const KeyCase keyCases[] = {
    {"keydown", "Escape", false, false, WM_KEYDOWN, VK_ESCAPE, kFirstPress},
    {"keyup", "Escape", false, false, WM_KEYUP, VK_ESCAPE, kAlreadyDown},
    {"keydown", "F1", false, false, WM_KEYDOWN, VK_F1, kFirstPress},
    {"keydown", "F1", true, false, WM_KEYDOWN, VK_F1, kAlreadyDown},
    {"keydown", "F12", false, false, WM_KEYDOWN, VK_F12, kFirstPress},
    {"keydown", "F10", false, false, WM_SYSKEYDOWN, VK_F10, kFirstPress},
    {"keyup", "F10", false, false, WM_SYSKEYUP, VK_F10, kAlreadyDown},
    {"keydown", "AltLeft", false, true, WM_SYSKEYDOWN, VK_MENU, kFirstPress},
    {"keydown", "KeyX", false, true, WM_SYSKEYDOWN, 'X', kFirstPress},
    {"keydown", "KeyA", false, false, WM_KEYDOWN, 'A', kFirstPress},
    {"keydown", "Digit7", false, false, WM_KEYDOWN, '7', kFirstPress},
    {"keydown", "Numpad5", false, false, WM_KEYDOWN, VK_NUMPAD0 + 5, kFirstPress},
    {"keydown", "NumpadEnter", false, false, WM_KEYDOWN, VK_RETURN, kFirstPress},
    {"keydown", "ShiftRight", false, false, WM_KEYDOWN, VK_SHIFT, kFirstPress},
    // Keys the show has no code for, and codes that only look like one.
    {"keydown", "F13", false, false, 0, 0, 0},
    {"keydown", "F0", false, false, 0, 0, 0},
    {"keydown", "F1x", false, false, 0, 0, 0},
    {"keydown", "Keya", false, false, 0, 0, 0},
    {"keydown", "KeyAB", false, false, 0, 0, 0},
    {"keydown", "IntlBackslash", false, false, 0, 0, 0},
    {"keydown", "", false, false, 0, 0, 0},
};

TEST(WebPageEvents, KeysBecomeTheMessagesOfTheOtherBackends) {
    for (const KeyCase& c : keyCases) {
        SCOPED_TRACE(std::string(c.type) + " '" + c.code + "'" + (c.repeat ? " repeat" : "") +
                     (c.altHeld ? " alt" : ""));
        pageEvents = {{c.type, c.code, c.repeat, c.altHeld, false}};
        MessageRecord message = {};
        bool resized = false;
        ASSERT_EQ(TakePageMessage(&message, &resized), c.message != 0);
        if (!c.message) continue;
        EXPECT_EQ(message.message, c.message);
        EXPECT_EQ(message.wParam, c.virtualKey);
        EXPECT_EQ(message.lParam, c.lParam);
    }
}

// An event that makes no message is passed over: the next one is taken.
TEST(WebPageEvents, EventsWithoutAMessageArePassedOver) {
    pageEvents = {{"keydown", "ContextMenu", false, false, false}, {"keydown", "KeyQ", false, false, false}};
    MessageRecord message = {};
    bool resized = false;
    ASSERT_TRUE(TakePageMessage(&message, &resized));
    EXPECT_EQ(message.wParam, (WPARAM)'Q');
    EXPECT_FALSE(TakePageMessage(&message, &resized));
}

// Hidden is minimised, shown is restored, each once; focus carries the
// minimised state as it stands.
TEST(WebPageEvents, VisibilityAndFocusBecomeActivation) {
    struct Step {
        const char* type;
        bool hidden;
        bool message;
        WPARAM wParam;
    };
    const Step steps[] = {
        {"focus", false, true, MAKELONG(WA_ACTIVE, 0)},
        {"visibilitychange", true, true, MAKELONG(WA_INACTIVE, 1)},
        {"visibilitychange", true, false, 0},
        {"blur", true, true, MAKELONG(WA_INACTIVE, 1)},
        {"visibilitychange", false, true, MAKELONG(WA_ACTIVE, 0)},
        {"blur", false, true, MAKELONG(WA_INACTIVE, 0)},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(std::string(step.type) + (step.hidden ? " hidden" : " shown"));
        pageEvents = {{step.type, "", false, false, step.hidden}};
        MessageRecord message = {};
        bool resized = false;
        ASSERT_EQ(TakePageMessage(&message, &resized), step.message);
        if (!step.message) continue;
        EXPECT_EQ(message.message, (UINT)WM_ACTIVATE);
        EXPECT_EQ(message.wParam, step.wParam);
    }
}

// A new page size makes no message (the show's window keeps the size it
// asked for) and is reported, also when a message follows it; events
// without a resize leave the report alone.
TEST(WebPageEvents, AResizeIsReportedAndMakesNoMessage) {
    pageEvents = {{"resize", "", false, false, false}};
    MessageRecord message = {};
    bool resized = false;
    EXPECT_FALSE(TakePageMessage(&message, &resized));
    EXPECT_TRUE(resized);

    pageEvents = {{"resize", "", false, false, false}, {"keydown", "Escape", false, false, false}};
    resized = false;
    ASSERT_TRUE(TakePageMessage(&message, &resized));
    EXPECT_EQ(message.wParam, (WPARAM)VK_ESCAPE);
    EXPECT_TRUE(resized);

    pageEvents = {{"keydown", "Escape", false, false, false}};
    resized = false;
    ASSERT_TRUE(TakePageMessage(&message, &resized));
    EXPECT_FALSE(resized);
}

}  // namespace
