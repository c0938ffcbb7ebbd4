// The main loop and the window procedure against the platform double: keys
// and activation, the fullscreen toggle, the ways the program ends.
#include <gtest/gtest.h>

#include <algorithm>

#include "tests/shell_fixture.h"

namespace {

// Runs the program; the result is WinMain's status or the status the
// process was ended with.
int RunProgram() {
    try {
        return WinMain(nullptr, nullptr, nullptr, 0);
    } catch (const DoubleProcessExit& exit) {
        return 1000 + (int)exit.exitCode;
    }
}

const int kEndedByShow = 1000;

void KeyDown(WPARAM key) { DoubleQueueMessage(WM_KEYDOWN, key, 1); }
void Minimise() { DoubleQueueMessage(WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1), 0); }
void Restore() { DoubleQueueMessage(WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0), 0); }

// Names of the logged calls from `from` on that belong to the given set.
std::vector<std::string> CallsAmong(std::initializer_list<const char*> wanted, int from = 0) {
    std::vector<std::string> picked;
    for (size_t i = from; i < DoubleCalls().size(); ++i) {
        for (const char* name : wanted) {
            if (DoubleCalls()[i].name == name) picked.push_back(name);
        }
    }
    return picked;
}

TEST(MainLoop, EscEndsThroughTheShutdownSequence) {
    FreshProgram();
    DoubleOnSwap([](int swaps) {
        if (swaps == 3) KeyDown(VK_ESCAPE);
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(DoubleCountCalls("SwapBuffers"), 3) << "the pass that sees Esc draws nothing";
    int destroy = DoubleFindCall("DestroyWindow");
    ASSERT_GE(destroy, 0);
    EXPECT_EQ(CallsAmong({"ChangeDisplaySettingsA", "DestroyWindow", "UnregisterClassA", "FSOUND_Stream_Close",
                          "FSOUND_Close"},
                         DoubleFindCall("SwapBuffers", 0) + 1),
              (std::vector<std::string>{"ChangeDisplaySettingsA", "DestroyWindow", "UnregisterClassA",
                                        "FSOUND_Stream_Close", "FSOUND_Close"}));
    EXPECT_EQ(ArgsOf("FSOUND_Stream_Close"), "stream=" + std::to_string((uintptr_t)musicStream));
    EXPECT_FALSE(DoubleDisplayModeChanged());
}

TEST(MainLoop, CloseRequestEndsWithZeroAfterTheQuitMessage) {
    FreshProgram();
    DoubleOnSwap([](int swaps) {
        if (swaps == 1) DoubleQueueMessage(WM_CLOSE, 0, 0);
    });
    EXPECT_EQ(RunProgram(), 0);
    int posted = DoubleFindCall("PostQuitMessage");
    ASSERT_GE(posted, 0);
    EXPECT_EQ(ArgsOf("PostQuitMessage"), "0");
    EXPECT_GT(DoubleFindCall("DestroyWindow"), posted) << "the window stays until the loop takes the quit";
    EXPECT_EQ(DoubleCountCalls("FSOUND_Close"), 1);
}

TEST(MainLoop, EscWaitsWhileMinimisedButF1DoesNot) {
    FreshProgram();
    DoubleOnSwap([](int swaps) {
        if (swaps == 1) {
            Minimise();
            KeyDown(VK_ESCAPE);
        }
    });
    int swapsWhenRestored = -1;
    DoubleOnIdle([&](int emptyPolls) {
        if (emptyPolls == 50) KeyDown(VK_F1);  // toggles while minimised
        if (emptyPolls == 100) {
            swapsWhenRestored = DoubleCountCalls("SwapBuffers");
            Restore();
        }
    });
    EXPECT_EQ(RunProgram(), 0);
    EXPECT_EQ(swapsWhenRestored, 1) << "nothing is drawn while minimised";
    EXPECT_EQ(DoubleCountCalls("CreateWindowExA"), 2);
    EXPECT_NE(ArgsOf("CreateWindowExA", DoubleFindCall("CreateWindowExA") + 1).find("Ambrelune"),
              std::string::npos);
    // Esc was honoured only after the restore, and no frame was drawn then.
    EXPECT_EQ(DoubleCountCalls("SwapBuffers"), 1);
}

TEST(MainLoop, F1TogglesTheModeAndRestartsTheShow) {
    FreshProgram();
    DoubleOnSwap([](int swaps) {
        if (swaps == 2) KeyDown(VK_F1);
        if (swaps == 4) KeyDown(VK_ESCAPE);
    });
    EXPECT_EQ(RunProgram(), 0);

    int first = DoubleFindCall("CreateWindowExA");
    int second = DoubleFindCall("CreateWindowExA", first + 1);
    ASSERT_GE(second, 0);
    EXPECT_NE(ArgsOf("CreateWindowExA", first).find("ogl at 0,0 640x480 style=0x86000000"), std::string::npos);
    EXPECT_NE(ArgsOf("CreateWindowExA", second).find("Ambrelune at 0,0 808x628 style=0x6cf0000"),
              std::string::npos)
        << "after the toggle: windowed, 800 x 600";
    EXPECT_FALSE(shellState.fullscreen);
    EXPECT_EQ(shellState.keys[VK_F1], 0);
    // The old window went first, the show started again in the new one.
    int destroy = DoubleFindCall("DestroyWindow");
    EXPECT_TRUE(destroy > 0 && destroy < second);
    EXPECT_EQ(std::count(RecordedEffects().begin(), RecordedEffects().end(), "LoadSceneTextures"), 2);
    // One music stream at the end, closed once.
    EXPECT_EQ(DoubleLiveStreams(), 0);
    EXPECT_EQ(DoubleCountCalls("FSOUND_Close"), 1);
}

TEST(MainLoop, FailedCreationEndsAtOnceWithAFailureStatus) {
    FreshProgram();
    DoubleFailNextCall("GetDC");
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(DoubleCountCalls("FSOUND_Close"), 0);

    // A failed re-creation after F1: no further teardown, music left alone.
    FreshProgram();
    DoubleOnSwap([](int swaps) {
        if (swaps == 1) {
            KeyDown(VK_F1);
            DoubleFailNextCall("wglCreateContext");
        }
    });
    EXPECT_EQ(RunProgram(), 1);
    EXPECT_EQ(DoubleCountCalls("FSOUND_Stream_Close"), 0);
    EXPECT_EQ(DoubleCountCalls("FSOUND_Close"), 0);
    EXPECT_EQ(DoubleCountCalls("UnregisterClassA"), 2) << "the toggle's teardown and the failure's own";
}

TEST(MainLoop, TheEndOfTheShowEndsTheProcessInsideTheFrame) {
    FreshProgram();
    DoubleSetClockStep(100);  // every clock reading moves time on by 100 ms
    EXPECT_EQ(RunProgram(), kEndedByShow + 0);
    EXPECT_EQ(DoubleCountCalls("DestroyWindow"), 0);
    EXPECT_EQ(DoubleCountCalls("FSOUND_Close"), 0);
    EXPECT_GE(elapsedMs, kShowLengthMs);
}

TEST(MainLoop, InactiveAcrossTheEndKeepsRunningUntilActiveAgain) {
    FreshProgram();
    DoubleOnSwap([](int swaps) {
        if (swaps == 1) Minimise();
    });
    DoubleOnIdle([](int emptyPolls) {
        if (emptyPolls == 10) DoubleSetClock(DoubleClock() + 50000);
        if (emptyPolls == 20) Restore();
    });
    EXPECT_EQ(RunProgram(), kEndedByShow + 0);
    EXPECT_EQ(DoubleCountCalls("SwapBuffers"), 1);
}

// --- the key latch ------------------------------------------------------------

struct QueuedMessage {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};
const QueuedMessage kEscDown = {WM_KEYDOWN, VK_ESCAPE, 1};
const QueuedMessage kEscUp = {WM_KEYUP, VK_ESCAPE, 1 | (1 << 30)};
const QueuedMessage kF1Down = {WM_KEYDOWN, VK_F1, 1};
const QueuedMessage kF1Repeat = {WM_KEYDOWN, VK_F1, 1 | (1 << 30)};
const QueuedMessage kF1Up = {WM_KEYUP, VK_F1, 1 | (1 << 30)};
const QueuedMessage kMinimise = {WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1), 0};
const QueuedMessage kRestore = {WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0), 0};

// Messages that arrive together: all of them are taken in one pass of the
// queue, before the loop looks at the keys again.
struct Arrival {
    int atEmptyPoll;
    std::vector<QueuedMessage> messages;
};

struct KeyCase {
    const char* name;
    std::vector<Arrival> arrivals;
    int toggles;      // F1 actions taken
    bool endedByEsc;  // otherwise the close request at poll 60 ends it
};

// clang-format off
const KeyCase keyCases[] = {
    {"Esc tapped between two frames", {{3, {kEscDown, kEscUp}}}, 0, true},
    {"F1 tapped between two frames", {{3, {kF1Down, kF1Up}}}, 1, false},
    {"F1 tapped while minimised", {{3, {kMinimise, kF1Down, kF1Up}}, {20, {kRestore}}}, 1, false},
    {"Esc tapped while minimised, then restored",
     {{3, {kMinimise}}, {10, {kEscDown, kEscUp}}, {20, {kRestore}}}, 0, false},
    {"Esc tapped, then minimised before the next frame",
     {{3, {kEscDown, kEscUp, kMinimise}}, {20, {kRestore}}}, 0, false},
    {"minimised, Esc tapped and restored before the next frame",
     {{3, {kMinimise, kEscDown, kEscUp, kRestore}}}, 0, false},
    {"Esc held down across minimise and restore", {{3, {kMinimise, kEscDown}}, {20, {kRestore}}}, 0, true},
    {"F1 held: the press and each repeat in a pass of its own",
     {{3, {kF1Down}}, {6, {kF1Repeat}}, {9, {kF1Repeat}}, {12, {kF1Up}}}, 3, false},
    {"F1 held: press, repeats and release in one pass", {{3, {kF1Down, kF1Repeat, kF1Repeat, kF1Up}}}, 1, false},
    {"F1 and Esc tapped together", {{3, {kF1Down, kEscDown, kF1Up, kEscUp}}}, 1, true},
};
// clang-format on

TEST(KeyLatch, EveryPressCountsOnceAndEscNotWhileMinimised) {
    for (const KeyCase& keyCase : keyCases) {
        SCOPED_TRACE(keyCase.name);
        FreshProgram();
        DoubleSetScreenModes({{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 32, 640, 480},
                              {DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 32, 800, 600}});
        DoubleSetPollLimit(200);
        DoubleOnIdle([&](int emptyPolls) {
            for (const Arrival& arrival : keyCase.arrivals) {
                if (arrival.atEmptyPoll != emptyPolls) continue;
                for (const QueuedMessage& queued : arrival.messages) {
                    DoubleQueueMessage(queued.message, queued.wParam, queued.lParam);
                }
            }
            if (emptyPolls == 60) DoubleQueueMessage(WM_CLOSE, 0, 0);
        });
        EXPECT_EQ(RunProgram(), 0);
        EXPECT_EQ(DoubleCountCalls("CreateWindowExA") - 1, keyCase.toggles);
        EXPECT_EQ(DoubleCountCalls("PostQuitMessage") == 0, keyCase.endedByEsc);
        EXPECT_EQ(shellState.latch[VK_ESCAPE] | shellState.latch[VK_F1], 0) << "a latch outlived the loop";
        EXPECT_EQ(shellState.fullscreen, keyCase.toggles % 2 == 0) << "each toggle inverts the mode";
        // Each window is destroyed before the next is made, and the last one
        // by the shutdown: a toggle taken in the same pass as Esc comes first.
        std::vector<std::string> windows;
        for (int i = 0; i <= keyCase.toggles; ++i) {
            windows.push_back("CreateWindowExA");
            windows.push_back("DestroyWindow");
        }
        windows.push_back("FSOUND_Close");
        EXPECT_EQ(CallsAmong({"CreateWindowExA", "DestroyWindow", "FSOUND_Close"}), windows);
    }
}

TEST(WindowProc, MessagesSetStateOrGoToTheDefault) {
    FreshProgram();
    const LRESULT kDefault = 0x5150;  // what the double's default handling answers

    const WPARAM kKeyA = 'A';  // a virtual-key code, as the table's index
    EXPECT_EQ(SceneWindowProc(nullptr, WM_KEYDOWN, kKeyA, 0), 0);
    EXPECT_EQ(shellState.keys[kKeyA], 1);
    EXPECT_EQ(SceneWindowProc(nullptr, WM_KEYUP, kKeyA, 0), 0);
    EXPECT_EQ(shellState.keys[kKeyA], 0);
    // Codes past the table are ignored.
    EXPECT_EQ(SceneWindowProc(nullptr, WM_KEYDOWN, 256, 0), 0);
    EXPECT_EQ(SceneWindowProc(nullptr, WM_KEYDOWN, 0xFFFFFFFFu, 0), 0);

    // System keys never reach the key table.
    EXPECT_EQ(SceneWindowProc(nullptr, WM_SYSKEYDOWN, VK_F10, 0), kDefault);
    EXPECT_EQ(shellState.keys[VK_F10], 0);

    // Losing the focus keeps the show drawing; minimising stops it.
    EXPECT_EQ(SceneWindowProc(nullptr, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), 0), 0);
    EXPECT_TRUE(shellState.active);
    SceneWindowProc(nullptr, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 1), 0);
    EXPECT_FALSE(shellState.active);
    SceneWindowProc(nullptr, WM_ACTIVATE, MAKELONG(WA_ACTIVE, 0), 0);
    EXPECT_TRUE(shellState.active);

    // A key released while another window had the focus stays down.
    SceneWindowProc(nullptr, WM_KEYDOWN, VK_SPACE, 0);
    SceneWindowProc(nullptr, WM_ACTIVATE, MAKELONG(WA_INACTIVE, 0), 0);
    EXPECT_EQ(shellState.keys[VK_SPACE], 1);

    // Screen saver and monitor power-down are refused; other commands pass.
    int before = DoubleCountCalls("DefWindowProcA");
    EXPECT_EQ(SceneWindowProc(nullptr, WM_SYSCOMMAND, SC_SCREENSAVE, 0), 0);
    EXPECT_EQ(SceneWindowProc(nullptr, WM_SYSCOMMAND, SC_MONITORPOWER, 2), 0);
    EXPECT_EQ(DoubleCountCalls("DefWindowProcA"), before);
    EXPECT_EQ(SceneWindowProc(nullptr, WM_SYSCOMMAND, SC_SCREENSAVE + 1, 0), kDefault);
    EXPECT_EQ(SceneWindowProc(nullptr, 0x0F /* paint */, 7, 9), kDefault);
    EXPECT_EQ(ArgsOf("DefWindowProcA", DoubleFindCall("DefWindowProcA", before + 1)),
              "hwnd=0 msg=15 wparam=7 lparam=9");

    EXPECT_EQ(SceneWindowProc(nullptr, WM_CLOSE, 0, 0), 0);
    EXPECT_EQ(ArgsOf("PostQuitMessage"), "0");
}

}  // namespace
