// The headless tour that `./hopdash play` shows without a display: it must really play the game,
// screen by screen, as a new player would; `play --level N` and `--survival` play that one run;
// and the animation the player is shown first must show the game, not damaged blocks.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iterator>
#include <string>

#include "shell_run.h"
#include "tools/sim/Simulator.h"
#include "tools/sim/Tour.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

const std::string kReplays = std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/";

Replay loaded(const std::string& name) {
    std::string error;
    auto replay = Replay::load(kReplays + name, error);
    EXPECT_TRUE(replay) << error;
    return replay ? *replay : Replay{};
}

struct Output {
    int status = -1;
    std::string text;  // standard output and error together
};

Output run(const std::string& command) {
    const ShellRun r = runShell(command + " 2>&1");
    return {r.status, r.out};
}

// ImageMagick's root-mean-square difference of two pictures, 0 (the same) to 1; -1 when they
// could not be compared. Its exit status is 1 when they differ at all, which they do here.
double rmse(const std::string& a, const std::string& b) {
    Output out = run("compare -metric RMSE '" + a + "' '" + b + "' null:");
    const auto open = out.text.find('(');
    if (out.status > 1 || open == std::string::npos) {
        ADD_FAILURE() << "compare " << a << ' ' << b << ": " << out.text;
        return -1;
    }
    return std::atof(out.text.c_str() + open + 1);
}

class TourFolder : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/hopdash-tour-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
};

}  // namespace

TEST(Tour, PlaysFromTheHomeMenuThroughLevelOneToACaughtSurvivalRun) {
    TourOptions options;  // no folder: no pictures
    options.levelPass = loaded("level01.replay");
    options.survivalRun = loaded("survival-30min.replay");
    Simulator sim;
    auto stops = playTour(sim, options);
    const char* names[] = {"01-home",         "02-level-select",   "03-level-in-play",
                           "04-result",       "05-level-2-open",   "06-survival-start",
                           "07-survival-run", "08-survival-over"};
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
    EXPECT_EQ(stops[4].state["select"]["starTotal"], 5);
    EXPECT_EQ(sim.store()["lock2"], 1);
    EXPECT_EQ(stops[5].state["survival"]["state"], 0) << "the run waits for its first tap";
    EXPECT_GT(stops[6].state["survival"]["distance"].get<double>(), 0);
    EXPECT_TRUE(stops[7].state["survival"]["resultShown"]);
}

// A level far from the first (locked on a fresh game) plays from its own start to its result;
// the survival run is played to the catch.
TEST(Tour, OneRunPlaysThatLevelOrTheSurvivalRunFromItsStartToItsResult) {
    {
        SCOPED_TRACE("level 42");
        Simulator sim;
        auto stops = playRun(sim, {}, loaded("level42.replay"));
        ASSERT_EQ(stops.size(), 3u);
        EXPECT_EQ(stops[0].name, "01-level-42-start");
        EXPECT_EQ(stops[1].name, "02-level-42-in-play");
        EXPECT_EQ(stops[2].name, "03-level-42-result");
        EXPECT_EQ(stops[0].state["level"]["number"], 42);
        EXPECT_NE(stops[1].state["hero"]["jumpState"], 0) << "in the air";
        const json& result = stops[2].state["level"];
        EXPECT_EQ(result["number"], 42);
        EXPECT_TRUE(result["resultShown"]);
        EXPECT_GE(result["starsShown"].get<int>(), 1) << "passed: " << result;
    }
    {
        SCOPED_TRACE("survival");
        Simulator sim;
        auto stops = playRun(sim, {}, loaded("survival-30min.replay"));
        ASSERT_EQ(stops.size(), 3u);
        EXPECT_EQ(stops[0].name, "01-survival-start");
        EXPECT_EQ(stops[0].state["scene"], "SurviveScene");
        EXPECT_GT(stops[1].state["survival"]["distance"].get<double>(), 0);
        EXPECT_TRUE(stops[2].state["survival"]["resultShown"]) << "the T-rex caught the hero";
    }
}

// With no replay of the level in the folder the simulator still plays it, with a few taps.
TEST_F(TourFolder, ALevelWithoutAReplayIsPlayedWithAFewTaps) {
    fs::create_directories(dir / "no-replays");
    Output out = run(std::string(HOPDASH_BINARY_DIR) + "/hopdash_sim --tour " + (dir / "pictures").string() +
                     " --level 7 --replays " + (dir / "no-replays").string());
    ASSERT_EQ(out.status, 0) << out.text;
    EXPECT_NE(out.text.find("01-level-7-start {"), std::string::npos) << out.text;
    EXPECT_NE(out.text.find("03-level-7-result {"), std::string::npos) << out.text;
    EXPECT_TRUE(fs::exists(dir / "pictures/stills/03-level-7-result.png"));
}

// The pictures as `./hopdash play` makes them: the GIF's first frame is the first still (up to
// GIF's 256 colours), and the frames after it are whole pictures of the game too.
TEST_F(TourFolder, TheAnimationsFirstFramesShowWhatTheStillsShow) {
    struct Case {
        const char* args;
        const char* firstStill;
    };
    const Case cases[] = {
        {"", "01-home"},
        {"--level 12", "01-level-12-start"},
        {"--survival", "01-survival-start"},
    };
    // Palette and dithering alone come to about 0.03; the damaged frames came to about 0.2.
    constexpr double kMost = 0.08;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("tour_pictures.sh ") + c.args);
        const fs::path out = dir / (std::string("out") + c.args);
        Output made = run(std::string(HOPDASH_SOURCE_DIR) + "/tools/tour_pictures.sh " + HOPDASH_BINARY_DIR +
                          "/hopdash_sim '" + out.string() + "' " + c.args);
        ASSERT_EQ(made.status, 0) << made.text;
        EXPECT_NE(made.text.find("animation:     " + (out / "tour.gif").string()), std::string::npos) << made.text;
        const std::string gif = (out / "tour.gif").string();
        const std::string still = (out / "stills" / (std::string(c.firstStill) + ".png")).string();
        EXPECT_LT(rmse(gif + "[0]", still + "[480x320]"), kMost);

        // Each of the first frames whole, as the player sees it (a GIF frame only holds what changed).
        Output split = run("convert '" + gif + "[0-11]' -coalesce '" + (out / "gif-%02d.png").string() + "'");
        ASSERT_EQ(split.status, 0) << split.text;
        for (int i = 1; i < 12; ++i) {
            char frame[64], source[64];
            std::snprintf(frame, sizeof frame, "gif-%02d.png", i);
            std::snprintf(source, sizeof source, "frames/frame-%05d.png[480x320]", i);
            EXPECT_LT(rmse((out / frame).string(), (out / source).string()), kMost) << frame;
        }
    }
}
