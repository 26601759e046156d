// Command-line options and touch scripts of the desktop host.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fz/sdl_host.h"

using fz::sdl::HostOptions;
using fz::sdl::ParseOutcome;
using fz::sdl::ScriptedTouch;

namespace {

// Feeds argument lists to the option parser and text to the touch script parser, then compares the
// outcome, the filled structures and the error message with what is expected. Option cases go
// through one short helper, while script cases call the library directly, with a header where the
// text may hold one. Script headers and touches are also written back to text, which shows that
// reading and writing agree. Results come back through reference arguments, so a case must look at
// the outcome before it relies on the values. The files named in the arguments are not created
// here; their names are only compared as text.
ParseOutcome parse(const std::vector<std::string>& args, HostOptions& options, std::string& error) {
    return fz::sdl::parseHostOptions(args, options, error);
}

}  // namespace

TEST(HostOptions, ReadsEveryOptionInBothSpellings) {
    HostOptions options;
    std::string error;
    // Arguments arrive already split, so the space in "save dir" belongs to the value. The list
    // mixes "--name value" with "--name=value", and --editor stands alone because it takes no
    // value.
    ASSERT_EQ(parse({"--data-dir", "save dir", "--res=assets", "--size", "540x1170", "--screenshot", "a.png",
                     "--frames=12", "--input", "taps.txt", "--level", "7", "--editor", "--renderer=software"},
                    options, error),
              ParseOutcome::RUN)
        << error;
    EXPECT_EQ(options.dataDir, "save dir");
    EXPECT_EQ(options.resDir, "assets");
    EXPECT_EQ(options.width, 540);
    EXPECT_EQ(options.height, 1170);
    EXPECT_EQ(options.screenshotPath, "a.png");
    EXPECT_EQ(options.frames, 12);
    EXPECT_EQ(options.inputPath, "taps.txt");
    EXPECT_EQ(options.level, 7);
    EXPECT_TRUE(options.editor);
    EXPECT_EQ(options.renderer, "software");
    EXPECT_TRUE(options.isScripted());
}

TEST(HostOptions, DefaultsLeaveAnInteractiveRun) {
    HostOptions options;
    std::string error;
    ASSERT_EQ(parse({}, options, error), ParseOutcome::RUN);
    EXPECT_FALSE(options.isScripted());
    EXPECT_EQ(options.level, 0);
    // Zero means that no size was given. It cannot be mistaken for a requested width, because
    // "0x640" is rejected as an argument.
    EXPECT_EQ(options.width, 0);
}

TEST(HostOptions, AScreenshotWithoutAFrameCountStillEnds) {
    HostOptions options;
    std::string error;
    ASSERT_EQ(parse({"--screenshot", "t.png"}, options, error), ParseOutcome::RUN);
    // The parser has to supply a count of its own here, since a count left at zero would give the
    // run no frame to end on.
    EXPECT_GT(options.frames, 0);
}

TEST(HostOptions, HelpWinsOverEverythingAfterIt) {
    HostOptions options;
    std::string error;
    // Parsing has to stop at --help: the unknown option after it would otherwise turn the outcome
    // into BAD.
    EXPECT_EQ(parse({"--help", "--bogus"}, options, error), ParseOutcome::HELP);
    EXPECT_NE(fz::sdl::hostUsage("fizzlepop").find("--screenshot FILE"), std::string::npos);
}

TEST(HostOptions, RejectsBadArgumentsWithAMessageNamingThem) {
    struct Case {
        std::vector<std::string> args;
        std::string mentioned;
    };
    // The second string must occur in the message: the faulty value where there is one, or the
    // option's name when the value is missing. "9000x640" is well formed, so it tests the upper
    // limit of the size, while "0x640" and "360x-640" test the lower one.
    const Case cases[] = {
        {{"--fullscreen"}, "--fullscreen"},
        {{"-x"}, "-x"},
        {{"--size", "540"}, "540"},
        {{"--size", "0x640"}, "0x640"},
        {{"--size", "360x-640"}, "360x-640"},
        {{"--size", "axb"}, "axb"},
        {{"--frames", "0"}, "--frames"},
        {{"--frames", "ten"}, "ten"},
        {{"--level", "ten"}, "ten"},
        {{"--size", "9000x640"}, "9000x640"},
        {{"--fast=yes"}, "--fast=yes"},
        {{"--level", "-3"}, "-3"},
        {{"--data-dir"}, "--data-dir"},
        {{"--editor=yes"}, "--editor=yes"},
        {{"--renderer", "soft ware"}, "soft ware"},
        {{"--renderer="}, "--renderer"},
    };
    for (const Case& c : cases) {
        HostOptions options;
        // A fresh message for each case, so that text left by an earlier failure cannot satisfy
        // the search below.
        std::string error;
        EXPECT_EQ(parse(c.args, options, error), ParseOutcome::BAD) << c.args[0];
        EXPECT_NE(error.find(c.mentioned), std::string::npos) << "message: " << error;
    }
}

TEST(InputScript, ReadsTouchesAndSkipsCommentsAndBlankLines) {
    std::vector<ScriptedTouch> touches;
    std::string error;
    ASSERT_TRUE(fz::sdl::parseInputScript("# tap the start button\n"
                                          "12 down 360 690\n"
                                          "\n"
                                          "  14 move 370.5 650   # drag a little\n"
                                          "20 up 370 650\n",
                                          touches, error))
        << error;
    // This has to be an ASSERT, because the lines below index the list and would read past its end
    // if a touch were missing.
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[0].frame, 12);
    EXPECT_EQ(touches[0].phase, ScriptedTouch::Phase::DOWN);
    EXPECT_EQ(touches[0].location, fz::Vec2(360, 690));
    EXPECT_EQ(touches[1].phase, ScriptedTouch::Phase::MOVE);
    EXPECT_FLOAT_EQ(touches[1].location.x, 370.5f);
    EXPECT_EQ(touches[2].frame, 20);
    EXPECT_EQ(touches[2].phase, ScriptedTouch::Phase::UP);
}

TEST(InputScript, RejectsABadLineNamingItsNumber) {
    struct Case {
        const char* text;
        const char* line;
    };
    const Case cases[] = {
        {"1 down 10 10\n2 press 10 10\n", "line 2"},
        {"1 down 10\n", "line 1"},
        {"1 down 10 10 10\n", "line 1"},
        {"x down 10 10\n", "line 1"},
        {"0 down 10 10\n", "line 1"},
        {"1 down ten 10\n", "line 1"},
        {"# ok\n5 down 1 1\n3 up 1 1\n", "line 3"},
    };
    for (const Case& c : cases) {
        std::vector<ScriptedTouch> touches;
        std::string error;
        EXPECT_FALSE(fz::sdl::parseInputScript(c.text, touches, error)) << c.text;
        EXPECT_NE(error.find(c.line), std::string::npos) << c.text << " -> " << error;
    }
}

TEST(HostOptions, ReadsTheSeedAndTheRecordFile) {
    HostOptions options;
    std::string error;
    // 4294967295 is the largest 32-bit unsigned value. The next number up is in the rejected list
    // below, so it must be refused and not wrap round to 0.
    ASSERT_EQ(parse({"--seed", "4294967295", "--record=out.txt"}, options, error), ParseOutcome::RUN) << error;
    EXPECT_TRUE(options.hasSeed);
    EXPECT_EQ(options.seed, 4294967295u);
    EXPECT_EQ(options.recordPath, "out.txt");
    EXPECT_TRUE(options.hasFixedStep());
    // A seed and a record file fix the time step, yet the run stays interactive: the two questions
    // are answered separately.
    EXPECT_FALSE(options.isScripted());
    for (const char* bad : {"-1", "4294967296", "x", ""}) {
        HostOptions other;
        EXPECT_EQ(parse({"--seed", bad}, other, error), ParseOutcome::BAD) << bad;
    }
}

// The back key travels in scripts as "FRAME back", and the window's size in
// the header, so a recorded session replays as it was played.
TEST(InputScript, BackKeysAndTheWindowSizeRoundTrip) {
    std::vector<ScriptedTouch> touches;
    fz::sdl::ScriptHeader header;
    std::string error;
    // Written just as the formatter writes it, with two decimals and the header in the order seed,
    // frames, size, so the round trip can compare whole strings. There is no level line, and none
    // may appear in the output.
    const std::string text = "seed 2\nframes 40\nsize 540x1170\n5 down 1.00 2.00\n6 up 1.00 2.00\n9 back\n";
    ASSERT_TRUE(fz::sdl::parseInputScript(text, touches, header, error)) << error;
    ASSERT_EQ(touches.size(), 3u);
    EXPECT_EQ(touches[2].phase, ScriptedTouch::Phase::BACK);
    EXPECT_EQ(header.width, 540);
    EXPECT_EQ(header.height, 1170);
    EXPECT_EQ(fz::sdl::formatInputScript(header, touches), text);
    // A back key takes no coordinates, and a size needs two numbers, both above zero.
    for (const char* bad : {"9 back 1 2\n", "size 540\n", "size 0x10\n"}) {
        std::vector<ScriptedTouch> none;
        fz::sdl::ScriptHeader ignored;
        EXPECT_FALSE(fz::sdl::parseInputScript(bad, none, ignored, error)) << bad;
    }
}

TEST(InputScript, AHeaderBeforeTheTouchesGivesSeedLevelAndFrames) {
    std::vector<ScriptedTouch> touches;
    fz::sdl::ScriptHeader header;
    std::string error;
    ASSERT_TRUE(fz::sdl::parseInputScript("# a recorded play\nseed 0\nlevel 12\nframes 900\n5 down 1.50 2\n6 up 1.5 2\n",
                                          touches, header, error))
        << error;
    // Seed 0 is a valid seed, so a flag has to tell it from a header without one.
    EXPECT_TRUE(header.hasSeed);
    EXPECT_EQ(header.seed, 0u);
    EXPECT_EQ(header.level, 12);
    EXPECT_EQ(header.frames, 900);
    ASSERT_EQ(touches.size(), 2u);
    // The formatter evens out the spelling: "1.50 2" and "1.5 2" both come back as "1.50 2.00".
    // The comment line is not kept.
    EXPECT_EQ(fz::sdl::formatInputScript(header, touches),
              "seed 0\nlevel 12\nframes 900\n5 down 1.50 2.00\n6 up 1.50 2.00\n");

    // In turn: a header line after the first touch, a level below 1, a missing value and one value
    // too many.
    for (const char* bad : {"1 down 1 2\nseed 3\n", "level 0\n", "frames\n", "seed 1 2\n"}) {
        touches.clear();
        EXPECT_FALSE(fz::sdl::parseInputScript(bad, touches, header, error)) << bad;
    }
}
