// How every player of a replay puts its taps in: which frames a tap comes before, with several
// taps at one frame, a playback that starts part way in, and one that stops early.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "common/ReplayTaps.h"

namespace {

// The playback as a log: "t" for a tap, the frame number for a step.
std::vector<std::string> played(const std::vector<int>& taps, int from, int upTo, int stopAfter = -1) {
    Replay r;
    r.taps = taps;
    r.frames = upTo;
    std::vector<std::string> log;
    playReplayFrames(r, from, upTo, [&] { log.push_back("t"); }, [&](int f) {
        log.push_back(std::to_string(f));
        return f != stopAfter;
    });
    return log;
}

TEST(ReplayTaps, EachTapGoesInJustBeforeTheStepOfItsFrame) {
    struct Case {
        const char* name;
        std::vector<int> taps;
        int from, upTo, stopAfter;
        std::vector<std::string> log;
    };
    const Case cases[] = {
        {"no taps", {}, 0, 3, -1, {"0", "1", "2"}},
        {"first and last frame", {0, 2}, 0, 3, -1, {"t", "0", "1", "t", "2"}},
        {"two taps at one frame", {1, 1}, 0, 3, -1, {"0", "t", "t", "1", "2"}},
        {"started part way in: earlier taps are not fired", {0, 1, 2, 2, 4}, 2, 5, -1, {"t", "t", "2", "3", "t", "4"}},
        {"stopped early: later taps are not fired", {0, 2}, 0, 3, 1, {"t", "0", "1"}},
        {"a tap at the last frame is not past the end", {3}, 0, 3, -1, {"0", "1", "2"}},
    };
    for (const Case& c : cases) EXPECT_EQ(played(c.taps, c.from, c.upTo, c.stopAfter), c.log) << c.name;
}

// A host asks frame by frame; a frame it never asks about (a watch joined late) does not hold
// back the taps after it.
TEST(ReplayTaps, AHostsCursorPassesOverFramesItNeverAskedAbout) {
    Replay r;
    r.taps = {1, 3, 3, 6};
    ReplayTaps cursor;
    std::vector<int> fired;
    for (int f : {0, 2, 3, 4, 5, 6, 7}) cursor.fireDue(r, f, [&] { fired.push_back(f); });
    EXPECT_EQ(fired, (std::vector<int>{3, 3, 6}));
}

}  // namespace
