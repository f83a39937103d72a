// A keyboard's Space and Up, as the desktop and the page send them (the simulator's `jump`): a
// jump in a run under way; on a screen of buttons the first press shows the keyboard's ring on
// the button a player most likely wants and presses nothing, whatever lies under the point the
// jump taps, and the next press presses that button.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/Replay.h"
#include "engine/scene/Director.h"
#include "sim_fixture.h"

using hd::Director;
using nlohmann::json;

namespace {

class JumpKey : public SimTest {
protected:
    void key() { ASSERT_EQ(sim->execute("jump").rfind("ok", 0), 0u); }
    void escape() { ASSERT_EQ(sim->execute("escape").rfind("ok", 0), 0u); }
    void play(const char* file) {
        std::string error;
        auto run = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/" + file, error);
        ASSERT_TRUE(run) << error;
        newGame({.seed = run->seed});
        playReplay(*sim, *run);
    }
};

TEST_F(JumpKey, OnThePauseMenuAndTheResultScreensItShowsTheRingThenPressesTheLikeliestButton) {
    struct Case {
        const char* name;
        std::function<void()> reach;
        // What the screen shows while it is still the one reached.
        std::function<bool(const json&)> stillThere;
        const char* ringOn;  // the picture of the button the ring starts on
        // What the screen shows once that button has been pressed.
        std::function<bool(const json&)> pressed;
    };
    auto paused = [](const json& s) { return s["scene"] == "PauseMenu"; };
    auto inLevel = [](int n) {
        return [n](const json& s) { return s["scene"] == "GameScene" && s["level"]["number"] == n && s["level"]["resultShown"] == false; };
    };
    auto inRun = [](const json& s) { return s["scene"] == "SurviveScene" && s["survival"]["resultShown"] == false; };
    const Case cases[] = {
        {"level 42 paused",
         [&] {
             newGame({.startLevel = 42});
             key();
             sim->frames(60);
             escape();
             sim->frames(60);
         },
         paused, "button-resume.png", inLevel(42)},
        {"the survival run paused",
         [&] {
             sim->startSurvival();
             key();
             sim->frames(60);
             escape();
             sim->frames(60);
         },
         paused, "button-resume.png", inRun},
        {"level 1 passed", [&] { play("level01.replay"); },
         [](const json& s) { return s["scene"] == "GameScene" && s["level"]["resultShown"] == true; },
         "img-nextLevel.png", inLevel(2)},
        {"level 1 lost",
         [&] {
             sim->startLevel(1);
             for (int life = 0; life < 10 && st()["level"]["state"] != 3; ++life) {
                 key();
                 sim->frames(4 * 60);  // the hero runs into the first block and is put back
             }
             sim->frames(8 * 60);
         },
         [](const json& s) {
             return s["scene"] == "GameScene" && s["level"]["resultShown"] == true && s["level"]["starCount"] == 0;
         },
         "img-tryagain.png", inLevel(1)},
        {"the survival run caught",
         [&] {
             sim->startSurvival();
             key();
             sim->frames(40 * 60);  // no jumps: the bricks slow him and the T-rex comes
         },
         [](const json& s) { return s["scene"] == "SurviveScene" && s["survival"]["resultShown"] == true; },
         "button-tryagain.png", inRun},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        c.reach();
        ASSERT_TRUE(c.stillThere(st())) << st().dump();
        const int depth = Director::instance().sceneStackDepth();
        clearHeard();
        key();
        sim->frames(60);  // a fade a button would start has played out
        EXPECT_TRUE(c.stillThere(st())) << st().dump();
        EXPECT_EQ(Director::instance().sceneStackDepth(), depth);
        EXPECT_EQ(timesHeard("button.mp3"), 0) << "the first press shows the ring and presses nothing";
        EXPECT_EQ(st()["focus"]["image"], c.ringOn) << st().dump();
        key();
        sim->frames(90);
        EXPECT_TRUE(c.pressed(st())) << st().dump();
    }
}

TEST_F(JumpKey, StartsAndJumpsInALevelAndInTheSurvivalRun) {
    struct Case {
        const char* name;
        std::function<void()> start;
        const char* block;  // the state's block of the run
        int running;        // its state once the first tap started it
    };
    const Case cases[] = {
        {"level 1", [&] { sim->startLevel(1); }, "level", 1},
        {"the survival run", [&] { sim->startSurvival(); }, "survival", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        c.start();
        sim->frames(10);
        key();
        sim->frames(10);
        EXPECT_EQ(st()[c.block]["state"], c.running) << "the first press starts the run";
        EXPECT_EQ(st()["hero"]["jumpState"], 0) << "and does not jump";
        key();
        sim->frames(5);
        EXPECT_EQ(st()["hero"]["jumpState"], 1) << "the next press jumps";
    }
}

}  // namespace
