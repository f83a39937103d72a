// The headless tour that `./hopdash play` shows without a display: it must really play the game,
// screen by screen, as a new player would.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "tools/sim/Simulator.h"
#include "tools/sim/Tour.h"

using nlohmann::json;

// Loads two stored replays, hands them to playTour with a new simulator, and compares the stops it
// returns with a fixed list of names and with the JSON state held in each. The stops are read by
// index, so the name check comes first and settles which screen each index means. The simulator
// outlives the tour, so its store can still be read once the tour is over.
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
    const char* names[] = {"01-home",         "02-level-select",   "03-level-in-play",
                           "04-result",       "05-level-2-open",   "06-survival-start",
                           "07-survival-run", "08-survival-over"};
    // Stops the test on a wrong count, since the loop and the fixed indices up to 7 would
    // otherwise read past the end.
    ASSERT_EQ(stops.size(), std::size(names));
    for (std::size_t i = 0; i < stops.size(); ++i) EXPECT_EQ(stops[i].name, names[i]);

    EXPECT_EQ(stops[0].state["scene"], "HomeScene");
    EXPECT_EQ(stops[1].state["select"]["starTotal"], 0);
    const json& inPlay = stops[2].state["level"];
    EXPECT_EQ(inPlay["state"], 1) << "under way";
    EXPECT_NE(stops[2].state["hero"]["jumpState"], 0) << "in the air";
    const json& result = stops[3].state["level"];
    EXPECT_EQ(result["number"], 1);
    EXPECT_TRUE(result["resultShown"]);
    EXPECT_EQ(result["starsShown"], 5);
    EXPECT_EQ(result["buttons"], json({"next", "tryAgain", "list"})) << "level 2 is unlocked";
    // The total was 0 at stop 1, so these are the 5 stars shown on the result.
    EXPECT_EQ(stops[4].state["select"]["starTotal"], 5);
    EXPECT_EQ(sim.store()["lock2"], 1);
    EXPECT_EQ(stops[5].state["survival"]["state"], 0) << "the run waits for its first tap";
    EXPECT_GT(stops[6].state["survival"]["distance"].get<double>(), 0);
    EXPECT_TRUE(stops[7].state["survival"]["resultShown"]);
}
