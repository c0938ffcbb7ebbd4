// Window and rendering-context lifecycle against the platform double: the
// creation steps and their failure table, the fullscreen fallback, the
// teardown order.
#include <gtest/gtest.h>

#include "tests/shell_fixture.h"

namespace {

// Follows a successful fullscreen creation from the module handle to the first texture load, then
// checks the arguments of the main steps and the state left in shellState.
TEST(SceneWindow, FullscreenCreationStepsInOrder) {
    FreshProgram();
    ASSERT_TRUE(CreateSceneWindow("ogl", 640, 480, 32, true));

    // The order matters to Windows and GL: the class must exist before the window, the pixel
    // format must be set before the context is created, and the context must be current before
    // textures load.
    std::vector<std::string> expected = {
        "GetModuleHandleA", "LoadIconA",          "LoadCursorA",     "RegisterClassA", "ChangeDisplaySettingsA",
        "ShowCursor",       "AdjustWindowRectEx", "CreateWindowExA", "GetDC",          "ChoosePixelFormat",
        "SetPixelFormat",   "wglCreateContext",   "wglMakeCurrent",  "ShowWindow",     "SetForegroundWindow",
        "SetFocus",         "LoadSceneTextures"};
    std::vector<std::string> calls = PlatformAndEffectCalls();
    // Cuts off whatever follows the texture load. If creation stopped early, resize pads the list
    // with empty names and the comparison fails.
    calls.resize(expected.size());
    EXPECT_EQ(calls, expected);

    EXPECT_EQ(ArgsOf("LoadIconA"), "instance=0 id=32517");
    EXPECT_EQ(ArgsOf("LoadCursorA"), "instance=0 id=32512");
    EXPECT_EQ(ArgsOf("RegisterClassA"),
              "OpenGL style=0x23 extra=0,0 instance=4194304 icon=16 cursor=32 brush=none menu=none");
    EXPECT_EQ(ArgsOf("ChangeDisplaySettingsA"), "640x480x32 fields=0x1c0000 flags=4");
    EXPECT_EQ(ArgsOf("ShowCursor"), "false");
    // This frame adds nothing, so the window below is created at the same 640x480. The style
    // measured here is 0x80000000; the window gets 0x86000000, with two more bits added at
    // creation.
    EXPECT_EQ(ArgsOf("AdjustWindowRectEx"), "0,0,640,480 style=0x80000000 menu=0 exstyle=0x40000");
    EXPECT_EQ(ArgsOf("CreateWindowExA"),
              "OpenGL ogl at 0,0 640x480 style=0x86000000 exstyle=0x40000 parent=0 menu=none "
              "instance=4194304 data=none");
    EXPECT_EQ(ArgsOf("ChoosePixelFormat"),
              "hdc=2 size=40 version=1 flags=0x25 type=0 color=32 depth=16 stencil=0 layer=0");
    // The numbers tie the steps together: device context 2 must reach ChoosePixelFormat,
    // SetPixelFormat and wglMakeCurrent alike.
    EXPECT_EQ(ArgsOf("SetPixelFormat"), "hdc=2 format=7");
    EXPECT_EQ(ArgsOf("wglMakeCurrent"), "hdc=2 hglrc=3");
    EXPECT_EQ(ArgsOf("ShowWindow"), "hwnd=1 cmd=5");
    EXPECT_TRUE(shellState.fullscreen);
    EXPECT_NE(shellState.window, nullptr);
    EXPECT_NE(shellState.dc, nullptr);
    EXPECT_NE(shellState.rc, nullptr);
}

// The requested 800 x 600 is the client area, so the outer window must be larger: 800 + 8 = 808
// and 600 + 28 = 628. Neither the display mode nor the cursor may be touched.
TEST(SceneWindow, WindowedFrameGrowsAroundTheClientArea) {
    FreshProgram();
    ASSERT_TRUE(CreateSceneWindow("Ambrelune", 800, 600, 32, false));
    EXPECT_EQ(DoubleCountCalls("ChangeDisplaySettingsA"), 0);
    EXPECT_EQ(DoubleCountCalls("ShowCursor"), 0);
    EXPECT_EQ(ArgsOf("AdjustWindowRectEx"), "0,0,800,600 style=0xcf0000 menu=0 exstyle=0x40100");
    // The double's frame adds 4 pixels at the sides and bottom and 24 on top.
    EXPECT_EQ(ArgsOf("CreateWindowExA"),
              "OpenGL Ambrelune at 0,0 808x628 style=0x6cf0000 exstyle=0x40100 parent=0 menu=none "
              "instance=4194304 data=none");
}

// Fails one creation step per row and expects a false result, exactly one message box and no
// handles left in shellState.
TEST(SceneWindow, EachFailingStepShowsItsMessage) {
    struct Case {
        const char* failingCall;
        const char* text;
        // True when the cleanup must come before the message box. Only the class registration is
        // false: nothing has been set up by then, so nothing is undone.
        bool teardownFirst;
    };
    const Case cases[] = {
        {"RegisterClassA", "Failed To Register The Window Class.", false},
        {"CreateWindowExA", "Window Creation Error.", true},
        {"GetDC", "Can't Create A GL Device Context.", true},
        {"ChoosePixelFormat", "Can't Find A Suitable PixelFormat.", true},
        {"SetPixelFormat", "Can't Set The PixelFormat.", true},
        {"wglCreateContext", "Can't Create A GL Rendering Context.", true},
        {"wglMakeCurrent", "Can't Activate The GL Rendering Context.", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingCall);
        FreshProgram();
        DoubleFailNextCall(c.failingCall);
        EXPECT_FALSE(CreateSceneWindow("ogl", 640, 480, 32, true));

        int box = DoubleFindCall("MessageBoxA");
        // Stops here when no box was shown, because the position is used as an index two lines
        // below.
        ASSERT_GE(box, 0);
        EXPECT_EQ(DoubleCountCalls("MessageBoxA"), 1);
        std::string boxArgs = DoubleCalls()[box].args;
        // The double appends the state of the screen after " | ". The message is compared without
        // it, and the state is checked separately below.
        EXPECT_EQ(boxArgs.substr(0, boxArgs.find(" | ")),
                  std::string("owner=0 caption=ERROR flags=0x30 text=") + c.text);
        int unregister = DoubleFindCall("UnregisterClassA");
        if (c.teardownFirst) {
            // The window is gone and the desktop mode back while the user reads it.
            EXPECT_TRUE(unregister >= 0 && unregister < box);
            // This is the state noted when the box opened, so a cleanup done only after the user's
            // answer would fail even though the final state looks the same.
            EXPECT_NE(boxArgs.find("display=desktop windows=0"), std::string::npos) << boxArgs;
            EXPECT_FALSE(DoubleClassRegistered());
            EXPECT_TRUE(DoubleCursorVisible());
        } else {
            EXPECT_EQ(unregister, -1);
        }
        // Checked in every row: a handle obtained before the failing step must not stay behind for
        // a later teardown.
        EXPECT_EQ(shellState.window, nullptr);
        EXPECT_EQ(shellState.dc, nullptr);
        EXPECT_EQ(shellState.rc, nullptr);
        EXPECT_TRUE(RecordedEffects().empty()) << "the show must not start";
    }
}

// The user accepts the fallback, so creation must still succeed, with a framed window and the
// fullscreen flag cleared. The teardown goes by what was really done, not by what was asked for.
TEST(SceneWindow, RefusedFullscreenAnsweredYesGoesWindowed) {
    FreshProgram();
    // Only 1024 x 768 is on offer, so the request for 640 x 480 is refused.
    DoubleSetScreenModes({{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 32, 1024, 768}});
    DoubleSetMessageBoxAnswer(IDYES);
    ASSERT_TRUE(CreateSceneWindow("ogl", 640, 480, 32, true));

    EXPECT_EQ(ArgsOf("MessageBoxA").substr(0, ArgsOf("MessageBoxA").find(" | ")),
              "owner=0 caption=Tarvik GL flags=0x34 text=The Requested Fullscreen Mode Is Not Supported "
              "By\nYour Video Card. Use Windowed Mode Instead?");
    EXPECT_FALSE(shellState.fullscreen);
    // The cursor is hidden only once a fullscreen mode has been accepted; hiding it earlier would
    // leave it hidden in the fallback window.
    EXPECT_EQ(DoubleCountCalls("ShowCursor"), 0);
    EXPECT_NE(ArgsOf("CreateWindowExA").find("style=0x6cf0000"), std::string::npos);

    // The teardown of a window that fell back leaves the display mode alone.
    int before = (int)DoubleCalls().size();
    DestroySceneWindow();
    // Searching from the log's length before the teardown keeps calls made during creation out of
    // the result.
    EXPECT_EQ(DoubleFindCall("ChangeDisplaySettingsA", before), -1);
    EXPECT_EQ(DoubleFindCall("ShowCursor", before), -1);
}

// Answering No gives two boxes, the question and then the closing notice, and creation ends before
// any window is made.
TEST(SceneWindow, RefusedFullscreenAnsweredNoCloses) {
    FreshProgram();
    // With an empty list, every mode is refused.
    DoubleSetScreenModes({});
    DoubleSetMessageBoxAnswer(IDNO);
    EXPECT_FALSE(CreateSceneWindow("ogl", 640, 480, 32, true));
    ASSERT_EQ(DoubleCountCalls("MessageBoxA"), 2);
    int second = DoubleFindCall("MessageBoxA", DoubleFindCall("MessageBoxA") + 1);
    std::string args = DoubleCalls()[second].args;
    EXPECT_EQ(args.substr(0, args.find(" | ")), "owner=0 caption=ERROR flags=0x10 text=Program Will Now Close.");
    EXPECT_EQ(DoubleCountCalls("CreateWindowExA"), 0);
    // The class is registered before the mode is tried, and this path returns without a teardown.
    EXPECT_TRUE(DoubleClassRegistered()) << "only the class is left behind";
}

// Every row expects the same seven releases in the same order, whichever one fails: a failure adds
// a message but must not skip the later steps.
TEST(SceneWindow, TeardownReleasesInOrderAndGoesOnAfterFailures) {
    struct Case {
        const char* failingCall;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"wglMakeCurrent", "Release Of DC And RC Failed."},
        {"wglDeleteContext", "Release Rendering Context Failed."},
        {"ReleaseDC", "Release Device Context Failed."},
        {"DestroyWindow", "Could Not Release hWnd."},
        {"UnregisterClassA", "Could Not Unregister Class."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.failingCall);
        FreshProgram();
        ASSERT_TRUE(CreateSceneWindow("ogl", 640, 480, 32, true));
        int start = (int)DoubleCalls().size();
        // Armed only after creation, because wglMakeCurrent is also a creation step and would fail
        // there instead. The empty name is the row in which nothing fails.
        if (*c.failingCall) DoubleFailNextCall(c.failingCall);
        DestroySceneWindow();

        std::vector<std::string> teardown;
        for (size_t i = start; i < DoubleCalls().size(); ++i) {
            // Message boxes are left out so that one expected list serves the clean row and the
            // failing ones.
            if (DoubleCalls()[i].name != "MessageBoxA") teardown.push_back(DoubleCalls()[i].name);
        }
        // The display comes back first, so any message box appears on the desktop. The context is
        // released before it is deleted, and the class goes last because Windows will not
        // unregister one that still has a window.
        EXPECT_EQ(teardown, (std::vector<std::string>{"ChangeDisplaySettingsA", "ShowCursor", "wglMakeCurrent",
                                                      "wglDeleteContext", "ReleaseDC", "DestroyWindow",
                                                      "UnregisterClassA"}));
        EXPECT_EQ(ArgsOf("ChangeDisplaySettingsA", start), "desktop flags=0");
        EXPECT_EQ(ArgsOf("wglMakeCurrent", start), "hdc=0 hglrc=0");
        EXPECT_EQ(ArgsOf("ReleaseDC", start), "hwnd=1 hdc=2");
        if (*c.failingCall) {
            std::string args = ArgsOf("MessageBoxA", start);
            EXPECT_EQ(args.substr(0, args.find(" | ")),
                      std::string("owner=0 caption=SHUTDOWN ERROR flags=0x40 text=") + c.text);
        } else {
            EXPECT_EQ(DoubleFindCall("MessageBoxA", start), -1);
        }
        // Cleared even when the release itself failed, so a second teardown cannot use the same
        // handle again.
        EXPECT_EQ(shellState.instance, nullptr);
        EXPECT_EQ(shellState.window, nullptr);
        EXPECT_EQ(shellState.dc, nullptr);
        EXPECT_EQ(shellState.rc, nullptr);
    }
}

// After a full create and destroy, a creation that fails at the window has no handles of its own.
// Any release call after that point would have to come from the first window's old values.
TEST(SceneWindow, TeardownAfterAnEarlyFailureNeverReusesOldHandles) {
    FreshProgram();
    ASSERT_TRUE(CreateSceneWindow("ogl", 640, 480, 32, true));
    DestroySceneWindow();
    int start = (int)DoubleCalls().size();
    DoubleFailNextCall("CreateWindowExA");
    EXPECT_FALSE(CreateSceneWindow("Ambrelune", 800, 600, 32, false));
    for (const char* release : {"wglMakeCurrent", "wglDeleteContext", "ReleaseDC", "DestroyWindow"}) {
        EXPECT_EQ(DoubleFindCall(release, start), -1) << release;
    }
    // The class was registered again before the window failed, so that one step must still be
    // undone.
    EXPECT_GE(DoubleFindCall("UnregisterClassA", start), 0);

    // In fullscreen the same failure also restores the display and the cursor.
    FreshProgram();
    // The mode is changed and the cursor hidden before the window is created, so both must be
    // undone although there is no window to destroy.
    DoubleFailNextCall("CreateWindowExA");
    EXPECT_FALSE(CreateSceneWindow("ogl", 640, 480, 32, true));
    EXPECT_FALSE(DoubleDisplayModeChanged());
    EXPECT_TRUE(DoubleCursorVisible());
    EXPECT_EQ(DoubleFindCall("DestroyWindow"), -1);
}

}  // namespace
