// The guardian's plan for putting a recorded RandR layout back, carried
// out step by step on a model of the X server's checks: a screen smaller
// than a lit CRTC is refused, so is a CRTC outside the screen or an output
// on two CRTCs at once. Each case must end exactly at the recorded layout,
// with no step refused and none spent on a CRTC that was as recorded.
// Before it, the choice of what to put back after the show's death: only
// the CRTCs that still run the show's mode.
#include <gtest/gtest.h>

#include <cctype>
#include <initializer_list>
#include <ostream>
#include <string>

#include "platform/x11/x11_screen_layout.h"

namespace {

// Mode ids as a server might number them.
const unsigned long kMode1920 = 0x5e, kMode1024 = 0x7b, kMode640 = 0x90, kMode800 = 0x88;
const unsigned long kOutput0 = 0x40, kOutput1 = 0x41;
const unsigned short kNormal = 1, kLeft = 2;  // RandR's rotations

// Builds on a zeroed CRTC, so output slots past outputCount stay 0. The outputs are appended
// without a check against the array's size, so a case must not list more than LayoutCrtc holds.
LayoutCrtc Crtc(unsigned long id, unsigned long mode, int x, int y, int width, int height,
                std::initializer_list<unsigned long> outputs, unsigned short rotation = kNormal) {
    LayoutCrtc crtc = {};
    crtc.id = id;
    crtc.mode = mode;
    crtc.x = x;
    crtc.y = y;
    crtc.width = width;
    crtc.height = height;
    crtc.rotation = rotation;
    for (unsigned long output : outputs) crtc.outputs[crtc.outputCount++] = output;
    return crtc;
}

// Mode 0 is what makes a CRTC dark here: Apply then leaves its size, position and outputs out of
// every check.
LayoutCrtc Off(unsigned long id) { return Crtc(id, 0, 0, 0, 0, 0, {}); }

// Keeps the CRTCs in the order given. The plan test looks them up by id, but the undo test
// compares them by position, so the order matters there.
ScreenLayout Layout(int width, int height, std::initializer_list<LayoutCrtc> crtcs) {
    ScreenLayout layout = {};
    layout.width = width;
    layout.height = height;
    // Multiplied before it is divided, as 254 / 960 alone would be 0 in integers. The fraction is
    // cut off: 1920 pixels give 508 mm, 1080 give 285.
    layout.widthMm = width * 254 / 960;  // 96 dots per inch
    layout.heightMm = height * 254 / 960;
    for (const LayoutCrtc& crtc : crtcs) layout.crtcs[layout.crtcCount++] = crtc;
    return layout;
}

// True when one output is listed by both. A CRTC without outputs overlaps nothing.
bool Overlap(const LayoutCrtc& a, const LayoutCrtc& b) {
    for (int i = 0; i < a.outputCount; ++i) {
        for (int k = 0; k < b.outputCount; ++k) {
            if (a.outputs[i] == b.outputs[k]) return true;
        }
    }
    return false;
}

// One step as the server takes it: empty when accepted, else why not.
std::string Apply(ScreenLayout* server, const LayoutStep& step) {
    // A step is either a new screen size or a new state for one CRTC; the flag tells which of its
    // fields count.
    if (step.screenSize) {
        if (step.widthMm <= 0 || step.heightMm <= 0) return "a screen of 0 mm";
        for (int i = 0; i < server->crtcCount; ++i) {
            const LayoutCrtc& crtc = server->crtcs[i];
            // An edge exactly on the border is allowed: the second monitor ends at 1920 + 1024 =
            // 2944 and fits a screen 2944 wide, but not one 2943 wide.
            if (crtc.mode && (crtc.x + crtc.width > step.width || crtc.y + crtc.height > step.height)) {
                return "the screen shrunk under a lit CRTC";
            }
        }
        // The model keeps no millimetres from the step, so the plan test has to read them from the
        // step itself.
        server->width = step.width;
        server->height = step.height;
        return "";
    }
    LayoutCrtc* target = nullptr;
    for (int i = 0; i < server->crtcCount; ++i) {
        if (server->crtcs[i].id == step.crtc.id) target = &server->crtcs[i];
    }
    if (!target) return "no such CRTC";
    // Switching a CRTC off passes unchecked, so a plan can always free an output or make room for
    // a smaller screen that way.
    if (step.crtc.mode) {
        // Measured against the screen as the earlier steps left it, so a plan that needs a larger
        // screen must grow it before it lights the CRTC.
        if (step.crtc.x + step.crtc.width > server->width || step.crtc.y + step.crtc.height > server->height) {
            return "a CRTC outside the screen";
        }
        for (int i = 0; i < server->crtcCount; ++i) {
            const LayoutCrtc& other = server->crtcs[i];
            // The target is passed over because its old outputs are replaced by this very step;
            // dark CRTCs hold no output that counts.
            if (&other != target && other.mode && Overlap(other, step.crtc)) return "an output on two CRTCs";
        }
    }
    *target = step.crtc;
    return "";
}

// The pointer is into the layout passed in, so that layout must outlive it. Null when the id is
// not there, which callers use to tell a CRTC the recording does not know.
const LayoutCrtc* Find(const ScreenLayout& layout, unsigned long id) {
    for (int i = 0; i < layout.crtcCount; ++i) {
        if (layout.crtcs[i].id == id) return &layout.crtcs[i];
    }
    return nullptr;
}

// The desktop of the two-monitor tests: 1920 x 1080, and 1024 x 768 right of it.
const LayoutCrtc kFirst = Crtc(1, kMode1920, 0, 0, 1920, 1080, {kOutput0});
const LayoutCrtc kSecond = Crtc(2, kMode1024, 1920, 0, 1024, 768, {kOutput1});
// Built at start-up from the constants above, so it has to stay below them in this file. The third
// CRTC is a dark spare that some cases light.
const ScreenLayout kTwoMonitors = Layout(2944, 1080, {kFirst, kSecond, Off(3)});

struct PlanCase {
    const char* name;
    ScreenLayout now;
    ScreenLayout recorded;
    int steps;  // the fewest the server needs
};

// The cases force both orders. With the screen at 1920 it must grow to 2944 before the second CRTC
// is lit; with the second monitor ending at 2200 + 800 = 3000 that CRTC must move first, or the
// shrink to 2944 is refused. Where its output sits on CRTC 3, that one must go dark before CRTC 2
// can take the output.
const PlanCase kPlanCases[] = {
    {"nothing changed", kTwoMonitors, kTwoMonitors, 0},
    {"the show's mode on the first monitor",
     Layout(2944, 1080, {Crtc(1, kMode640, 0, 0, 640, 480, {kOutput0}), kSecond, Off(3)}), kTwoMonitors, 1},
    {"the show's mode on the second monitor",
     Layout(2944, 1080, {kFirst, Crtc(2, kMode640, 1920, 0, 640, 480, {kOutput1}), Off(3)}), kTwoMonitors, 1},
    {"a whole-screen setting switched the second off and shrank the screen",
     Layout(1920, 1080, {kFirst, Off(2), Off(3)}), kTwoMonitors, 2},
    {"one monitor whose screen shrank with its mode",
     Layout(640, 480, {Crtc(1, kMode640, 0, 0, 640, 480, {kOutput0})}), Layout(1920, 1080, {kFirst}), 2},
    {"the second monitor moved past the recorded screen's edge",
     Layout(3000, 1080, {kFirst, Crtc(2, kMode800, 2200, 0, 800, 600, {kOutput1}), Off(3)}), kTwoMonitors, 2},
    {"the screen grew in one direction and shrank in the other",
     Layout(2000, 1200, {Crtc(1, kMode800, 0, 600, 800, 600, {kOutput0}), Off(2), Off(3)}), kTwoMonitors, 4},
    {"the outputs swapped CRTCs",
     Layout(2944, 1080,
            {Crtc(1, kMode1024, 1920, 0, 1024, 768, {kOutput1}), Crtc(2, kMode1920, 0, 0, 1920, 1080, {kOutput0}),
             Off(3)}),
     kTwoMonitors, 4},
    {"the second monitor's output moved to a CRTC that was off",
     Layout(2944, 1080, {kFirst, Off(2), Crtc(3, kMode1024, 1920, 0, 1024, 768, {kOutput1})}), kTwoMonitors, 2},
    {"a rotated monitor turned back to normal",
     Layout(2688, 1080, {kFirst, Crtc(2, kMode1024, 1920, 0, 768, 1024, {kOutput1}, kLeft), Off(3)}),
     Layout(2944, 1080, {kFirst, kSecond, Off(3)}), 2},
    {"a CRTC the recording does not know is left alone",
     Layout(2944, 1080, {Crtc(1, kMode640, 0, 0, 640, 480, {kOutput0}), kSecond, Off(3), Off(9)}), kTwoMonitors,
     1},
};

// GoogleTest finds this by argument lookup, so it must stay in the namespace of PlanCase; a
// failure then shows the case's name instead of the raw bytes of the struct.
void PrintTo(const PlanCase& c, std::ostream* out) { *out << c.name; }

class PlanTest : public ::testing::TestWithParam<PlanCase> {};

TEST_P(PlanTest, EndsAtTheRecordedLayoutThroughStepsTheServerTakes) {
    const PlanCase& c = GetParam();
    // Shared by all the cases, so only the first `count` entries belong to the current one.
    static LayoutStep steps[kMaxLayoutSteps];
    int count = PlanLayoutRestore(c.now, c.recorded, steps);
    EXPECT_EQ(count, c.steps);
    ScreenLayout server = c.now;
    for (int i = 0; i < count; ++i) {
        std::string refusal = Apply(&server, steps[i]);
        // Stops at the first refusal, since later steps would be judged on a state the server
        // never reached.
        ASSERT_EQ(refusal, "") << "step " << i << " refused";
        if (!steps[i].screenSize) {
            const LayoutCrtc* was = Find(c.now, steps[i].crtc.id);
            const LayoutCrtc* recorded = Find(c.recorded, steps[i].crtc.id);
            ASSERT_TRUE(was && recorded) << "step " << i << " touches a CRTC the recording does not know";
            // Compared with the layout at the start, not with the server's present state: a CRTC
            // that is first switched off and then set passes both times, as long as it differed to
            // begin with.
            EXPECT_FALSE(SameCrtcState(*was, *recorded)) << "step " << i << " touches a CRTC that was as recorded";
        }
    }
    EXPECT_EQ(server.width, c.recorded.width);
    EXPECT_EQ(server.height, c.recorded.height);
    for (int i = 0; i < server.crtcCount; ++i) {
        const LayoutCrtc& crtc = server.crtcs[i];
        const LayoutCrtc* recorded = Find(c.recorded, crtc.id);
        const LayoutCrtc* was = Find(c.now, crtc.id);
        // A CRTC missing from the recording must stay as it was, like number 9 in the last case.
        // `was` is not null here: the server began as a copy of `now`, and Apply neither adds
        // CRTCs nor changes their ids.
        const LayoutCrtc& expected = recorded ? *recorded : *was;
        EXPECT_TRUE(SameCrtcState(crtc, expected))
            << "CRTC " << crtc.id << " ends at mode " << crtc.mode << " +" << crtc.x << "+" << crtc.y;
    }
    // Looked at only when the plan ends with a screen step, as when the second monitor had moved
    // past the edge: the CRTC goes first, then the screen at 2944 pixels, 778 mm.
    if (count > 0 && steps[count - 1].screenSize) {
        EXPECT_EQ(steps[count - 1].widthMm, c.recorded.widthMm) << "the recorded screen's millimetres";
    }
}

INSTANTIATE_TEST_SUITE_P(Layouts, PlanTest, ::testing::ValuesIn(kPlanCases),
                         [](const ::testing::TestParamInfo<PlanCase>& info) {
                             std::string name;
                             // GoogleTest takes only letters, digits and underscores in a name,
                             // and each must be unique: "the show's mode" becomes the_show_s_mode.
                             // Two cases that differ only in punctuation would clash.
                             for (const char* c = info.param.name; *c; ++c) name += isalnum(*c) ? *c : '_';
                             return name;
                         });

// What the guardian puts back after the show's death: the CRTCs that still
// run the show's mode (640 x 480 here), each as it was right before the
// switch, and nothing the user changed meanwhile; then the plan takes the
// server there, step by step.
struct UndoCase {
    const char* name;
    ScreenLayout beforeSwitch;
    ScreenLayout now;
    // Compared only when setBack is above 0; the test returns before that otherwise.
    ScreenLayout expected;
    int setBack;
};

const LayoutCrtc kFirstAt640 = Crtc(1, kMode640, 0, 0, 640, 480, {kOutput0});
const LayoutCrtc kSecondAt800 = Crtc(2, kMode800, 1920, 0, 800, 600, {kOutput1});
// Placed at 640, right of the first monitor while that runs the show's mode, so the screen is 640
// + 1024 = 1664 wide. Once the first is back at 1920 the two overlap on the screen, which the
// model accepts.
const LayoutCrtc kProjector = Crtc(2, kMode1024, 640, 0, 1024, 768, {kOutput1});
// One CRTC that feeds two outputs, so putting it back needs both of them free.
const LayoutCrtc kClone = Crtc(1, kMode1920, 0, 0, 1920, 1080, {kOutput0, kOutput1});

// The expected screen need not be the one before the switch. With the other monitor switched off
// by the user it is 1920 wide, not 2944; with that monitor at 800 x 600 it stays 1920 + 800 =
// 2720. A monitor that ran 640 x 480 before the switch too is not counted as set back. The clone
// is left alone, as its second output is now lit by CRTC 2.
const UndoCase kUndoCases[] = {
    {"only the show changed the layout", kTwoMonitors, Layout(2944, 1080, {kFirstAt640, kSecond, Off(3)}),
     kTwoMonitors, 1},
    {"one monitor whose screen shrank with the show's mode", Layout(1920, 1080, {kFirst}),
     Layout(640, 480, {kFirstAt640}), Layout(1920, 1080, {kFirst}), 1},
    {"the user set the other monitor to another mode", kTwoMonitors,
     Layout(2720, 1080, {kFirstAt640, kSecondAt800, Off(3)}), Layout(2720, 1080, {kFirst, kSecondAt800, Off(3)}),
     1},
    {"the user switched a projector on", Layout(1920, 1080, {kFirst, Off(2), Off(3)}),
     Layout(1664, 768, {kFirstAt640, kProjector, Off(3)}), Layout(1920, 1080, {kFirst, kProjector, Off(3)}), 1},
    {"the user switched the other monitor off", kTwoMonitors, Layout(640, 480, {kFirstAt640, Off(2), Off(3)}),
     Layout(1920, 1080, {kFirst, Off(2), Off(3)}), 1},
    {"the user set the show's monitor back by hand", kTwoMonitors, kTwoMonitors, kTwoMonitors, 0},
    {"the user set the show's monitor to another mode", kTwoMonitors,
     Layout(2944, 1080, {Crtc(1, kMode800, 0, 0, 800, 600, {kOutput0}), kSecond, Off(3)}),
     Layout(2944, 1080, {Crtc(1, kMode800, 0, 0, 800, 600, {kOutput0}), kSecond, Off(3)}), 0},
    {"the other monitor at the show's size before the switch",
     Layout(2560, 1080, {kFirst, Crtc(2, kMode640, 1920, 0, 640, 480, {kOutput1}), Off(3)}),
     Layout(2560, 1080, {kFirstAt640, Crtc(2, kMode640, 1920, 0, 640, 480, {kOutput1}), Off(3)}),
     Layout(2560, 1080, {kFirst, Crtc(2, kMode640, 1920, 0, 640, 480, {kOutput1}), Off(3)}), 1},
    {"an output of a cloned monitor that the user gave to another CRTC",
     Layout(1920, 1080, {kClone, Off(2), Off(3)}),
     Layout(2560, 1080, {kFirstAt640, Crtc(2, kMode1920, 640, 0, 1920, 1080, {kOutput1}), Off(3)}),
     Layout(2560, 1080, {kFirstAt640, Crtc(2, kMode1920, 640, 0, 1920, 1080, {kOutput1}), Off(3)}), 0},
};

void PrintTo(const UndoCase& c, std::ostream* out) { *out << c.name; }

class UndoTest : public ::testing::TestWithParam<UndoCase> {};

TEST_P(UndoTest, SetsBackOnlyTheCrtcsThatRunTheShowsMode) {
    const UndoCase& c = GetParam();
    static ScreenLayout target;
    static LayoutStep steps[kMaxLayoutSteps];
    EXPECT_EQ(UndoShowMode(c.now, c.beforeSwitch, 640, 480, &target), c.setBack);
    // With nothing to set back no plan is made, and the target is not looked at.
    if (c.setBack == 0) return;
    EXPECT_EQ(target.width, c.expected.width);
    EXPECT_EQ(target.height, c.expected.height);
    // Must hold before the loop, which walks both lists by the same index.
    ASSERT_EQ(target.crtcCount, c.expected.crtcCount);
    for (int i = 0; i < target.crtcCount; ++i) {
        EXPECT_TRUE(SameCrtcState(target.crtcs[i], c.expected.crtcs[i]))
            << "CRTC " << target.crtcs[i].id << " is to be at mode " << target.crtcs[i].mode << " +"
            << target.crtcs[i].x << "+" << target.crtcs[i].y;
    }
    ScreenLayout server = c.now;
    // The chosen target is then fed to the planner in place of a recording, to show that the
    // server can be brought there from `now` without a refusal.
    const int count = PlanLayoutRestore(c.now, target, steps);
    for (int i = 0; i < count; ++i) ASSERT_EQ(Apply(&server, steps[i]), "") << "step " << i << " refused";
    EXPECT_EQ(server.width, target.width);
    // Compared by position: the server keeps the order of `now`, so the target has to list its
    // CRTCs in that order too.
    for (int i = 0; i < server.crtcCount; ++i) EXPECT_TRUE(SameCrtcState(server.crtcs[i], target.crtcs[i]));
}

INSTANTIATE_TEST_SUITE_P(Layouts, UndoTest, ::testing::ValuesIn(kUndoCases),
                         [](const ::testing::TestParamInfo<UndoCase>& info) {
                             std::string name;
                             for (const char* c = info.param.name; *c; ++c) name += isalnum(*c) ? *c : '_';
                             return name;
                         });

}  // namespace
