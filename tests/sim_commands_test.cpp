// The simulator's commands check their arguments: a bad one answers "error:" with what is
// wrong and leaves the game as it was, and the limits themselves are accepted.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <string>

#include "tools/sim/Simulator.h"

using nlohmann::json;

namespace {

class SimCommands : public ::testing::Test {
protected:
    // googletest builds a new fixture object for each test, so every test starts with its own game
    // at frame 0.
    Simulator sim;

    // What a refused command could have changed: the clock, the screen, the stored level.
    json observable() {
        // A local non-const copy, because operator[] on a missing key then yields null. Likewise a
        // scene without a level block gives a null number, which still compares equal before and
        // after.
        json s = sim.state();
        return {{"frame", s["frame"]}, {"scene", s["scene"]}, {"level", s.value("level", json())["number"]},
                {"store", sim.store()}};
    }
};

TEST_F(SimCommands, BadArgumentsAreRefusedWithWhatIsWrongAndChangeNothing) {
    struct Case {
        const char* command;
        // Just the start is compared, so one case can spell out the allowed range and its
        // neighbours can stop before it.
        const char* answer;  // the start of the answer
    };
    // Two refusals are kept apart: text that is not a plain number, such as 1e30 or 0x10, and a
    // number beyond the limits. Twenty nines do not fit in 64 bits but are still digits, so they
    // count as out of range. The two time limits agree: 86400 s * 60 frames = 5184000.
    const Case cases[] = {
        {"frames nan", "error: frames: 'nan' is not a whole number (0 to 5184000)"},
        {"frames inf", "error: frames: 'inf' is not a whole number"},
        {"frames 1e30", "error: frames: '1e30' is not a whole number"},
        {"frames -5", "error: frames: '-5' is out of range (0 to 5184000)"},
        {"frames 10abc", "error: frames: '10abc' is not a whole number"},
        {"frames 0x10", "error: frames: '0x10' is not a whole number"},
        {"frames +3", "error: frames: '+3' is not a whole number"},
        {"frames 5184001", "error: frames: '5184001' is out of range"},
        {"frames 99999999999999999999", "error: frames: '99999999999999999999' is out of range"},
        {"frames", "error: frames: usage: frames N"},
        {"frames 1 2", "error: frames: usage: frames N"},
        {"wait nan", "error: wait: 'nan' is not a decimal number (0 to 86400)"},
        {"wait -inf", "error: wait: '-inf' is not a decimal number"},
        {"wait 1e30", "error: wait: '1e30' is not a decimal number"},
        {"wait -1", "error: wait: '-1' is out of range"},
        {"wait 86401", "error: wait: '86401' is out of range"},
        {"tap 1e30 5", "error: tap: x: '1e30' is not a decimal number (-100000 to 100000)"},
        {"tap 10 nan", "error: tap: y: 'nan' is not a decimal number"},
        {"press 0x10 5", "error: press: x: '0x10' is not a decimal number"},
        {"move 1 -200000", "error: move: y: '-200000' is out of range"},
        {"release 1", "error: release: usage: release X Y"},
        {"tap 1 2 3", "error: tap: usage: tap X Y"},
        {"jump now", "error: jump: usage: jump"},
        {"scene level 0", "error: scene: level: '0' is out of range (1 to 50)"},
        {"scene level 999", "error: scene: level: '999' is out of range (1 to 50)"},
        {"scene level -1", "error: scene: level: '-1' is out of range"},
        {"scene level 3.0", "error: scene: level: '3.0' is not a whole number"},
        {"scene level", "error: scene: usage: scene level N"},
        {"scene home now", "error: scene: usage:"},
        {"surface 100000 100000", "error: surface: width: '100000' is out of range (1 to 4096)"},
        {"surface 960 0", "error: surface: height: '0' is out of range (1 to 4096)"},
        {"surface 960.5 640", "error: surface: width: '960.5' is not a whole number"},
        {"surface -960 640", "error: surface: width: '-960' is out of range"},
        {"shot --scale 2", "error: shot: usage: shot FILE.png [--scale 1|2]"},
        {"shot a.png --scale 3", "error: shot: scale: '3' is out of range (1 to 2)"},
        {"shot a.png --scale nan", "error: shot: scale: 'nan' is not a whole number"},
        {"shot /dev/full", "error: cannot write /dev/full: it is a device, not a regular file"},
        {"shot /dev/stdin", "error: cannot write /dev/stdin:"},
        {"shot /nonexistent/dir/a.png", "error: cannot write /nonexistent/dir/a.png: No such file or directory"},
    };
    // A level other than the first and a clock that has moved make a baseline that a fresh game
    // would not match, so a refused command that restarted anything would show.
    ASSERT_EQ(sim.execute("scene level 2"), "ok frame=0");
    sim.execute("frames 3");
    const json before = observable();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        const std::string answer = sim.execute(c.command);
        // rfind with position 0 can match only at the very start, which makes it a prefix test
        // that does not search the whole answer.
        EXPECT_EQ(answer.rfind(c.answer, 0), 0u) << answer;
        // The baseline is taken once and the game is never set up again, so a change made by one
        // command would fail the later cases too.
        EXPECT_EQ(observable(), before);
    }
}

// A mistyped or fuzzed command is named in a few escaped bytes, never echoed whole.
TEST_F(SimCommands, AnUnknownCommandIsShortenedAndEscaped) {
    // Two control bytes near the front and over a million characters behind them test the escaping
    // and the shortening in one answer.
    const std::string huge = "zap\x01\x1b[31m" + std::string(1 << 20, 'x');
    const std::string answer = sim.execute(huge);
    // The doubled backslashes expect the four visible characters \x01 in the answer, not the byte
    // itself.
    EXPECT_EQ(answer.rfind("error: unknown command 'zap\\x01\\x1b[31mxxxx", 0), 0u) << answer.substr(0, 80);
    EXPECT_LT(answer.size(), 300u);
    // Taken as unsigned char, because bytes from 0x80 up could be negative as plain char and would
    // be counted as control characters.
    EXPECT_EQ(std::count_if(answer.begin(), answer.end(), [](unsigned char c) { return c < 0x20; }), 0);
    EXPECT_EQ(sim.execute("fly").rfind("error: unknown command 'fly' (", 0), 0u);
}

TEST_F(SimCommands, TheLimitsThemselvesAreAccepted) {
    EXPECT_EQ(sim.execute("frames 0"), "ok frame=0");
    // Half a second is 30 frames. The scene, touch and surface commands that follow do not step
    // the game, so each of them answers frame=30 until "frames 2" makes it 32.
    EXPECT_EQ(sim.execute("wait 0.5"), "ok frame=30");
    EXPECT_EQ(sim.execute("scene level 50"), "ok frame=30");
    EXPECT_EQ(sim.state()["level"]["number"], 50);
    EXPECT_EQ(sim.execute("scene level 1"), "ok frame=30");
    EXPECT_EQ(sim.execute("tap -100000 100000"), "ok frame=30");
    // A sign and a missing leading zero are both fine in a decimal, unlike an exponent or a hex
    // prefix.
    EXPECT_EQ(sim.execute("move -0.25 .5"), "ok frame=30");
    EXPECT_EQ(sim.execute("surface 4096 4096"), "ok frame=30");
    EXPECT_EQ(sim.execute("surface 1 1"), "ok frame=30");
    EXPECT_EQ(sim.execute("frames 2"), "ok frame=32");
    const std::string file = testing::TempDir() + "sim-commands-shot.png";
    EXPECT_EQ(sim.execute("shot " + file), "ok " + file);
    // Just a non-empty file is asked for, taken while the surface is still 1 by 1.
    EXPECT_EQ(std::filesystem::file_size(file) > 0, true);
    std::remove(file.c_str());
}

// The options of the program are read by the same checks.
TEST(SimOptionsLine, BadOptionsAreRefusedBeforeTheGameStarts) {
    const std::string sim = std::string(HOPDASH_BINARY_DIR) + "/hopdash_sim";
    for (const char* args : {"--level 999", "--level 0", "--level 3x", "--seed -1", "--seed 1e3"}) {
        SCOPED_TRACE(args);
        // popen reads standard output alone, so the error text is redirected into it. The state
        // command would print a "scene" key if the game did start, which is what the last check
        // looks for.
        const std::string command = sim + " " + args + " -e state 2>&1";
        FILE* p = popen(command.c_str(), "r");
        ASSERT_NE(p, nullptr);
        std::string out;
        char buf[512];
        while (fgets(buf, sizeof buf, p)) out += buf;
        // The output has been read to its end by now, so the child cannot be stuck on a full pipe
        // while pclose waits for it.
        const int status = pclose(p);
        EXPECT_NE(status, 0);
        EXPECT_NE(out.find("hopdash_sim: --"), std::string::npos) << out;
        EXPECT_EQ(out.find("\"scene\""), std::string::npos) << "the game must not start: " << out;
    }
}

}  // namespace
