// The command line against the platform double: the option table, case by
// case; the answers that must not touch the window system or the sound;
// and what --display, --window and --music do to the start of the show.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdio>
#include <string>
#include <vector>

#include "shell/command_line.h"
#include "shell/options.h"
#include "tests/shell_fixture.h"

namespace {

using Arguments = std::vector<std::string>;

// Each row goes through ParseShowOptions with a fresh ShowOptions. An accepted row must return an
// empty string and match all five fields; a rejected row is judged by its message alone.
TEST(ShowOptions, EachOptionAndEachMistake) {
    struct Case {
        Arguments arguments;
        const char* problem;  // a part of the problem's line; null: accepted
        ShowOptions expected;
    };
    // Builds an expected result from a default ShowOptions, so a row names just the fields its
    // option changes. The others are still compared, and an option that also altered a
    // neighbouring field would fail its row.
    auto With = [](auto set) {
        ShowOptions options;
        set(options);
        return options;
    };
    // clang-format off
    const Case cases[] = {
        {{}, nullptr, {}},
        {{"-h"}, nullptr, With([](ShowOptions& o) { o.help = true; })},
        {{"--help"}, nullptr, With([](ShowOptions& o) { o.help = true; })},
        {{"--version"}, nullptr, With([](ShowOptions& o) { o.version = true; })},
        {{"--window"}, nullptr, With([](ShowOptions& o) { o.window = true; })},
        {{"--music", "my track.ogg"}, nullptr, With([](ShowOptions& o) { o.music = "my track.ogg"; })},
        {{"--music=a=b.mp3"}, nullptr, With([](ShowOptions& o) { o.music = "a=b.mp3"; })},
        // A value is taken as it comes, even one that looks like an option.
        {{"--music", "--window"}, nullptr, With([](ShowOptions& o) { o.music = "--window"; })},
        {{"--display", "0"}, nullptr, With([](ShowOptions& o) { o.display = 0; })},
        {{"--display=12"}, nullptr, With([](ShowOptions& o) { o.display = 12; })},
        {{"--display", "1", "--window", "--display", "2"}, nullptr, With([](ShowOptions& o) {
             // The last --display wins: 1 is stored, then replaced by 2, and the --window between
             // them must survive the second one.
             o.display = 2;
             o.window = true;
         })},
        {{"--fullscreen"}, "unknown option '--fullscreen'", {}},
        {{"-w"}, "unknown option '-w'", {}},
        {{"--Window"}, "unknown option '--Window'", {}},
        {{"--wind"}, "unknown option '--wind'", {}},
        {{"song.mp3"}, "unexpected argument 'song.mp3'", {}},
        {{"-"}, "unexpected argument '-'", {}},
        {{""}, "unexpected argument ''", {}},
        {{"--window=yes"}, "option --window takes no value", {}},
        {{"--help=1"}, "option --help takes no value", {}},
        {{"--music"}, "option --music needs a value", {}},
        {{"--music="}, "--music needs a file name", {}},
        {{"--music", ""}, "--music needs a file name", {}},
        {{"--display"}, "option --display needs a value", {}},
        {{"--display", ""}, "display '' is no display number", {}},
        {{"--display", "-1"}, "display '-1' is no display number", {}},
        {{"--display", "one"}, "display 'one' is no display number", {}},
        {{"--display", "1x"}, "display '1x' is no display number", {}},
        {{"--display", " 1"}, "display ' 1' is no display number", {}},
        {{"--display", "99999999999"}, "display '99999999999' is no display number", {}},
        // The first mistake is the one named.
        {{"--window", "--bogus", "--display", "x"}, "unknown option '--bogus'", {}},
    };
    // clang-format on
    for (const Case& c : cases) {
        // Brackets keep odd arguments visible in a failure message: an empty argument shows as []
        // and the one with a leading space as [ 1].
        std::string line;
        for (const std::string& argument : c.arguments) line += " [" + argument + "]";
        ShowOptions options;
        const std::string problem = ParseShowOptions(c.arguments, &options);
        // The problem column chooses the branch: null asks for a clean parse, anything else for a
        // refusal containing that text.
        if (!c.problem) {
            EXPECT_EQ(problem, "") << line;
            EXPECT_EQ(options.help, c.expected.help) << line;
            EXPECT_EQ(options.version, c.expected.version) << line;
            EXPECT_EQ(options.window, c.expected.window) << line;
            EXPECT_EQ(options.music, c.expected.music) << line;
            EXPECT_EQ(options.display, c.expected.display) << line;
        } else {
            // A search rather than an equality, so words may stand before or after the expected
            // part. What the parser leaves in options after a mistake is not checked, and the
            // empty expected value in those rows is never read.
            EXPECT_NE(problem.find(c.problem), std::string::npos) << line << " gave: " << problem;
            // RunCommandLine puts the program's name before the problem and the usage text on the
            // line after it, so a line break inside the problem would split that report.
            EXPECT_EQ(problem.find('\n'), std::string::npos) << line << ": one line";
        }
    }
}

// The status has two ranges: the plain value returned by RunCommandLine, or 1000 and up when the
// process was ended from inside.
struct Outcome {
    int status;
    std::string out, err;
};

// The program from its command line on, with the process's end turned into
// a status as the shell's loop tests do.
Outcome RunShow(const Arguments& arguments) {
    // Both captures start before the run and are collected after the try block, so a run that ends
    // through DoubleProcessExit still hands over what it printed. GoogleTest allows one capture
    // per stream at a time, so each must be collected before the next RunShow.
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    Outcome outcome;
    try {
        outcome.status = RunCommandLine(arguments);
    } catch (const DoubleProcessExit& exit) {
        // The offset keeps an exit apart from a normal return: an exit with code 0 becomes 1000,
        // so a test expecting status 0 also proves that RunCommandLine returned.
        outcome.status = 1000 + (int)exit.exitCode;
    }
    outcome.out = testing::internal::GetCapturedStdout();
    outcome.err = testing::internal::GetCapturedStderr();
    return outcome;
}

// Gives a show that would otherwise go on running a way to end. The lambda holds its own copy of
// swap because it is called later, when this function has already returned.
void EscAfterSwap(int swap) {
    DoubleOnSwap([swap](int swaps) {
        // Equality, not "at least", so that one Escape is queued and not another at each later
        // swap.
        if (swaps == swap) DoubleQueueMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    });
}

// Help, version and usage mistakes must be settled from the arguments alone. The row with -h and
// --display 7 shows that help wins even when a display is named: nothing is counted, and no
// complaint is made about display 7.
TEST(CommandLine, AnswersWithoutTouchingThePlatform) {
    struct Case {
        Arguments arguments;
        int status;
        const char* out;  // how standard output starts
        const char* err;  // how standard error starts
    };
    // clang-format off
    const Case cases[] = {
        {{"--help"}, 0, "Usage: ambrelune [options]\n", ""},
        {{"-h", "--display", "7"}, 0, "Usage: ambrelune [options]\n", ""},
        {{"--version"}, 0, "ambrelune " AMBRELUNE_VERSION "\n", ""},
        {{"--window", "--bogus"}, 2, "", "ambrelune: unknown option '--bogus'\nUsage: ambrelune [options]\n"},
        {{"--music"}, 2, "", "ambrelune: option --music needs a value\nUsage: ambrelune [options]\n"},
    };
    // clang-format on
    for (const Case& c : cases) {
        // The last check of the loop expects an empty call log, so nothing from an earlier row or
        // test may remain in it.
        FreshProgram();
        const Outcome outcome = RunShow(c.arguments);
        const std::string line = c.arguments[0] + "...";
        EXPECT_EQ(outcome.status, c.status) << line;
        // rfind with position 0 can match only at the start, which makes it a "starts with" test.
        // The usage text may grow below its first line without breaking these rows.
        EXPECT_EQ(outcome.out.rfind(c.out, 0), 0u) << line << " printed: " << outcome.out;
        EXPECT_EQ(outcome.err.rfind(c.err, 0), 0u) << line << " printed: " << outcome.err;
        // An empty prefix matches any text, so a stream that must stay silent needs this exact
        // check as well. The same holds for standard error below.
        if (!*c.out) {
            EXPECT_EQ(outcome.out, "") << line;
        }
        if (!*c.err) {
            EXPECT_EQ(outcome.err, "") << line;
        }
        // Not a window, not a display mode, not the sound, not even a count of displays.
        EXPECT_EQ(DoubleCallNames(), std::vector<std::string>{}) << line;
    }
}

// The chosen display is recorded first, then the displays are counted, and only then may the
// window system be used. Numbers start at 0, so with 2 displays 0 and 1 are accepted and 2 is
// refused.
TEST(CommandLine, DisplayIsChosenBeforeTheWindowSystemAndMustExist) {
    struct Case {
        int displays;  // as CountDisplays reports them; -1: no window system
        int asked;
        const char* problem;  // null: the show runs
    };
    // clang-format off
    const Case cases[] = {
        {2, 1, nullptr},
        {2, 0, nullptr},
        {2, 2, "ambrelune: display 2 does not exist: the desktop has 2 displays, 0 to 1\n"},
        {1, 1, "ambrelune: display 1 does not exist: the desktop has one display, 0\n"},
        {0, 0, "ambrelune: display 0 does not exist: the desktop has no display\n"},
        // Nothing to count on: the start-up fails as it would without the option.
        {-1, 3, nullptr},
    };
    // clang-format on
    for (const Case& c : cases) {
        FreshProgram();
        DoubleSetDisplayCount(c.displays);
        // Lets the accepted rows finish after one frame. In the refused rows no swap happens, so
        // the key is never queued.
        EscAfterSwap(1);
        const Outcome outcome = RunShow({"--display", std::to_string(c.asked)});
        const std::string line = std::to_string(c.asked) + " of " + std::to_string(c.displays);
        EXPECT_EQ(ArgsOf("UseDisplay"), std::to_string(c.asked)) << line;
        // DoubleFindCall gives a position in the call log, or -1 for a call that was not made, so
        // a missing CountDisplays fails this comparison too.
        EXPECT_LT(DoubleFindCall("UseDisplay"), DoubleFindCall("CountDisplays")) << line;
        if (c.problem) {
            EXPECT_EQ(outcome.status, kUsageErrorStatus) << line;
            // The usage text must follow the problem directly, as it does for a mistake found
            // while parsing.
            EXPECT_EQ(outcome.err.rfind(std::string(c.problem) + "Usage: ambrelune [options]\n", 0), 0u)
                << line << " printed: " << outcome.err;
            // The whole log is compared, so a refusal that had already registered a class or
            // changed the mode would show up here.
            EXPECT_EQ(DoubleCallNames(), (std::vector<std::string>{"UseDisplay", "CountDisplays"})) << line;
        } else {
            EXPECT_EQ(outcome.status, 0) << line;
            EXPECT_EQ(outcome.err, "") << line;
            EXPECT_LT(DoubleFindCall("CountDisplays"), DoubleFindCall("RegisterClassA")) << line;
            // Escape is queued at the first swap and must be handled before another frame is
            // drawn; a second swap means the loop ran on.
            EXPECT_EQ(DoubleCountCalls("SwapBuffers"), 1) << line;
        }
    }
}

// Starts in a window, switches with F1 and leaves with Escape, then reads the call log for the two
// windows created on the way.
TEST(CommandLine, WindowStartsFramedAndF1GoesFullscreen) {
    FreshProgram();
    // Both sizes are on offer, so the later switch to 800 x 600 cannot be refused and lead to the
    // fallback question.
    DoubleSetScreenModes({{DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 32, 640, 480},
                          {DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT, 32, 800, 600}});
    // F1 comes after two frames and Escape two swaps later, so the second window has been created
    // and has drawn before the show ends.
    DoubleOnSwap([](int swaps) {
        if (swaps == 2) DoubleQueueMessage(WM_KEYDOWN, VK_F1, 1);
        if (swaps == 4) DoubleQueueMessage(WM_KEYDOWN, VK_ESCAPE, 1);
    });
    EXPECT_EQ(RunShow({"--window"}).status, 0);

    const int first = DoubleFindCall("CreateWindowExA");
    // Starting one past the first hit finds the window that F1 created. The ASSERT below stops the
    // test if there is none, because the position is used to read that call's arguments.
    const int second = DoubleFindCall("CreateWindowExA", first + 1);
    ASSERT_GE(second, 0);
    // The frame adds 4 at each side, 24 on top and 4 at the bottom: 640 + 8 = 648 and 480 + 28 =
    // 508.
    EXPECT_NE(ArgsOf("CreateWindowExA", first).find("ogl at 0,0 648x508 style=0x6cf0000"), std::string::npos)
        << "a framed window with a 640 x 480 client area";
    EXPECT_EQ(DoubleCountCalls("MessageBoxA"), 0) << "no fallback question";
    // The screen's mode is left alone until F1 inverts the mode as it
    // stands: fullscreen at 800 x 600.
    EXPECT_GT(DoubleFindCall("ChangeDisplaySettingsA"), DoubleFindCall("DestroyWindow"));
    // The fields value is the three DM_ flags given to the double above, joined: depth, width and
    // height are all requested.
    EXPECT_EQ(ArgsOf("ChangeDisplaySettingsA"), "800x600x32 fields=0x1c0000 flags=4");
    EXPECT_NE(ArgsOf("CreateWindowExA", second).find("Ambrelune at 0,0 800x600 style=0x86000000"),
              std::string::npos);
    // Read after the show has ended, so the teardown must leave this flag as F1 set it.
    EXPECT_TRUE(shellState.fullscreen);
}

// Every row must still end with status 0: missing music costs at most one line on standard error,
// never the show. The files are real because the reason in that line depends on what lies at the
// path, while the double only makes the open call fail.
TEST(CommandLine, NamedMusicThatIsNotHeardGetsOneLine) {
    const std::string folder = testing::TempDir();
    const std::string words = folder + "ambrelune_words.mp3";
    std::FILE* file = std::fopen(words.c_str(), "w");
    ASSERT_NE(file, nullptr);
    std::fputs("these are words, not music", file);
    std::fclose(file);
    // A WAV whose header says 0 channels: a decoder would divide by it.
    const std::string silentWav = folder + "ambrelune_no_channels.wav";
    file = std::fopen(silentWav.c_str(), "wb");
    ASSERT_NE(file, nullptr);
    const unsigned char noChannels[] = {'R', 'I', 'F', 'F', 36, 0, 0,   0,   'W', 'A',  'V',  'E', 'f', 'm', 't',
                                        ' ', 16,  0,   0,   0,  1, 0,   0,   0,   0x44, 0xAC, 0,   0,   0,   0,
                                        0,   0,   4,   0,   16, 0, 'd', 'a', 't', 'a',  0,    0,   0,   0};
    // The array is a list of single bytes with no closing zero, so sizeof is exactly the length of
    // the file.
    std::fwrite(noChannels, 1, sizeof noChannels, file);
    std::fclose(file);
    // A pipe nobody writes to: opening it would wait for ever.
    const std::string pipe = folder + "ambrelune_pipe.mp3";
    // A pipe left by an interrupted run would make mkfifo fail, since it does not replace an
    // existing name.
    std::remove(pipe.c_str());
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    struct Case {
        const char* what;
        Arguments arguments;
        const char* failing;  // the platform call that fails, or null
        std::string line;     // what standard error says; empty: nothing
    };
    // clang-format off
    const Case cases[] = {
        {"a named track that plays", {"--music", words}, nullptr, ""},
        {"the show's own track missing", {}, "FSOUND_Stream_Open", ""},
        {"a missing track", {"--music=/no/such/folder/track.mp3"}, "FSOUND_Stream_Open",
         "ambrelune: cannot open '/no/such/folder/track.mp3': No such file or directory; the show runs silent\n"},
        {"no music", {"--music", words}, "FSOUND_Stream_Open",
         "ambrelune: '" + words + "' cannot be played: no music of a kind the show knows; the show runs silent\n"},
        {"a folder", {"--music", folder}, "FSOUND_Stream_Open",
         "ambrelune: '" + folder + "' is a folder, not a music file; the show runs silent\n"},
        {"a pipe", {"--music", pipe}, "FSOUND_Stream_Open",
         "ambrelune: '" + pipe + "' cannot be played: it is not a regular file (a pipe or a device); "
         "the show runs silent\n"},
        {"a header of 0 channels", {"--music", silentWav}, "FSOUND_Stream_Open",
         "ambrelune: '" + silentWav + "' cannot be played: the file is damaged; the show runs silent\n"},
        {"a name with a line break", {"--music", folder + "no\nERROR: x"}, "FSOUND_Stream_Open",
         "ambrelune: cannot open '" + folder + "no\\nERROR: x': No such file or directory; the show runs silent\n"},
        // The sound backend says why there is no output; the track adds nothing.
        {"no sound output", {"--music", words}, "FSOUND_Init", ""},
    };
    // clang-format on
    for (const Case& c : cases) {
        FreshProgram();
        if (c.failing) DoubleFailNextCall(c.failing);
        // F1 restarts the music once more; the line still comes once.
        DoubleOnSwap([](int swaps) {
            // F1 at the first swap forces a second start-up, and Escape at the second swap ends
            // the show.
            if (swaps == 1) DoubleQueueMessage(WM_KEYDOWN, VK_F1, 1);
            if (swaps == 2) DoubleQueueMessage(WM_KEYDOWN, VK_ESCAPE, 1);
        });
        if (c.failing && std::string(c.failing) == "FSOUND_Stream_Open") {
            // Both start-ups fail to open it, as a real file would.
            DoubleOnIdle([](int) {
                // DoubleFailNextCall covers one call, which the first start-up uses up. While
                // exactly one open is in the log this arms the failure again for the second; once
                // two are logged it stops.
                if (DoubleCountCalls("FSOUND_Stream_Open") == 1) DoubleFailNextCall("FSOUND_Stream_Open");
            });
        }
        const Outcome outcome = RunShow(c.arguments);
        EXPECT_EQ(outcome.status, 0) << c.what;
        // An exact match, so a line repeated by the second start-up fails. The show's own track is
        // held to silence: without --music a failed open says nothing.
        EXPECT_EQ(outcome.err, c.line) << c.what;
        // Works out the path from the shape of the row: no arguments means the built-in track, two
        // mean the second one, and a single one is cut after "--music=", so
        // --music=/no/such/folder/track.mp3 leaves /no/such/folder/track.mp3.
        const std::string opened = c.arguments.empty() ? "but_tonight.mp3"
                                   : c.arguments.size() == 2
                                       ? c.arguments[1]
                                       : c.arguments[0].substr(std::string("--music=").size());
        EXPECT_EQ(ArgsOf("FSOUND_Stream_Open"), opened + " mode=0x2000 0 0") << c.what;
        // Also holds for the row where FSOUND_Init fails: the track is still opened at both
        // start-ups.
        EXPECT_EQ(DoubleCountCalls("FSOUND_Stream_Open"), 2) << c.what << ": F1 opens it again";
    }
    for (const std::string& name : {words, silentWav, pipe}) std::remove(name.c_str());
}

}  // namespace
