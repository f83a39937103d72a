// The monkey itself: it reaches every screen of the game by input alone, and its memory judge
// tells a leak from a warm-up and from noise.
#include <gtest/gtest.h>

#include <sstream>
#include <vector>

#include "tools/monkey/Monkey.h"

namespace {

TEST(Monkey, ASeededRunReachesEveryScreenAndPlaysTheSameTwice) {
    MonkeyOptions options;
    // A seed whose run reaches every screen; any seed's path changes with what a tap presses.
    options.seed = 4;
    options.events = 4000;
    std::ostringstream first, second;
    options.out = &first;
    MonkeyResult r = runMonkey(options);
    ASSERT_TRUE(r.ok) << r.failure;
    for (const char* screen : {"HomeScene", "SelectLevelScene", "GameScene", "PauseMenu", "level result",
                               "survival run", "survival result"})
        EXPECT_GT(r.screens[screen], 0) << screen << " never reached: " << first.str();
    EXPECT_GT(r.launches, 0) << "Back on the home menu never ended the game";
    options.out = &second;
    ASSERT_TRUE(runMonkey(options).ok);
    EXPECT_EQ(second.str().substr(0, second.str().find(", rss")), first.str().substr(0, first.str().find(", rss")))
        << "the same seed must play the same game";
}

TEST(Monkey, MemoryJudgeTellsALeakFromAWarmUpAndFromNoise) {
    struct Case {
        const char* what;
        std::vector<long> rssKb, live;
        bool growing;
    };
    auto series = [](long start, long step, long jitter) {
        std::vector<long> v;
        for (int i = 0; i < 100; ++i) v.push_back(start + step * i + (i % 3 - 1) * jitter);
        return v;
    };
    // Every other sample at the floor, the others higher in each later fifth of the run (a
    // larger surface held longer), all above a floor that rises by leak per sample.
    auto swings = [](long low, long leak) {
        const long highs[] = {20000, 12000, 33000, 48000, 63000};
        std::vector<long> v;
        for (int i = 0; i < 100; ++i) v.push_back((i % 2 ? highs[i / 20] : low) + leak * i);
        return v;
    };
    std::vector<long> warmUp = series(30000, 0, 500);
    for (int i = 0; i < 20; ++i) warmUp[i] = 5000 + 1250 * i;  // caches filling, then flat
    const Case cases[] = {
        {"flat", series(30000, 0, 0), series(100, 0, 0), false},
        {"warm-up, then flat", warmUp, series(100, 0, 30), false},
        {"noise", series(30000, 0, 8000), series(300, 0, 250), false},
        {"objects leak", series(30000, 0, 0), series(100, 60, 0), true},
        {"memory leaks", series(30000, 4000, 0), series(100, 0, 0), true},
        // A healthy long run: the surface changes make memory swing between 5 and 106 MB, in
        // stretches whose medians rose 12, 33, then 63 MB, with no trend below.
        {"wide swings, medians rising by chance", swings(5000, 0), series(300, 0, 50), false},
        {"a leak under the swings", swings(5000, 1500), series(300, 0, 50), true},
        {"too few samples", std::vector<long>(10, 1), std::vector<long>{1, 2, 3, 4, 5, 60000, 70000, 80000, 90000, 99999}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(!memoryKeepsGrowing(c.rssKb, c.live).empty(), c.growing) << memoryKeepsGrowing(c.rssKb, c.live);
    }
}

}  // namespace
