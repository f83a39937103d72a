// The headless tour that `./hopdash play` shows without a display: it must really play the game,
// screen by screen, as a new player would.
#include <gtest/gtest.h>

#include <string>

#include "tools/sim/Simulator.h"
#include "tools/sim/Tour.h"

using nlohmann::json;

TEST(Tour, PlaysFromTheHomeMenuThroughLevelOneToACaughtSurvivalRun) {
    std::string error;
    const std::string replays = std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/";
    TourOptions options;  // no folder: no pictures
    auto pass = Replay::load(replays + "level01.replay", error);
    auto run = Replay::load(replays + "survival-30min.replay", error);
    ASSERT_TRUE(pass && run) << error;
    options.levelPass = *pass;
    options.survivalRun = *run;
    Simulator sim;
    auto stops = playTour(sim, options);
    ASSERT_EQ(stops.size(), 7u);
    const char* names[] = {"01-home",           "02-level-select", "03-result",    "04-level-2-open",
                           "05-survival-start", "06-survival-run", "07-survival-over"};
    for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i].name, names[i]);

    EXPECT_EQ(stops[0].state["scene"], "HomeScene");
    EXPECT_EQ(stops[1].state["select"]["starTotal"], 0);
    const json& result = stops[2].state["level"];
    EXPECT_EQ(result["number"], 1);
    EXPECT_TRUE(result["resultShown"]);
    EXPECT_EQ(result["starsShown"], 5);
    EXPECT_EQ(result["buttons"], json({"next", "tryAgain", "list"})) << "level 2 is unlocked";
    EXPECT_EQ(stops[3].state["select"]["starTotal"], 5);
    EXPECT_EQ(sim.store()["lock2"], 1);
    EXPECT_EQ(stops[4].state["survival"]["state"], 0) << "the run waits for its first tap";
    EXPECT_GT(stops[5].state["survival"]["distance"].get<double>(), 0);
    EXPECT_TRUE(stops[6].state["survival"]["resultShown"]);
}
