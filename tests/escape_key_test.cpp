// A keyboard's Escape, as the desktop and the page send it: it pauses a run that is under way and
// resumes it from the pause menu; everywhere else it is the Back key.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/Replay.h"
#include "engine/scene/Director.h"
#include "sim_fixture.h"

using hd::Director;
using nlohmann::json;

namespace {

// Sends the simulator the text command "escape" in different situations and reads back which scene
// is running. A press is checked only after frames have been stepped, since escape() itself looks
// no further than the command's answer. Tests that walk a table call newGame() before each case's
// start.
class EscapeKey : public SimTest {
protected:
    // A prefix test: rfind from position 0 gives 0 for "ok" with anything after it, and npos for
    // other answers. A failed ASSERT leaves only this helper, so the calling test goes on.
    void escape() { ASSERT_EQ(sim->execute("escape").rfind("ok", 0), 0u); }
};

TEST_F(EscapeKey, PausesARunUnderWayAndResumesItWhereItStood) {
    struct Case {
        const char* name;
        std::function<void(Simulator&)> start;  // leaves a run under way
        const char* runScene;
    };
    const Case cases[] = {
        {"a level", [](Simulator& s) { s.startLevel(1); s.jump(); s.frames(20); }, "GameScene"},
        {"the survival run", [](Simulator& s) { s.startSurvival(); s.jump(); s.frames(20); }, "SurviveScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        c.start(*sim);
        const double heroX = st()["hero"]["x"];
        // Drops sounds heard during the start, so the count of one below belongs to the press
        // alone.
        clearHeard();
        escape();
        sim->frames(1);
        EXPECT_EQ(scene(), "PauseMenu");
        EXPECT_EQ(timesHeard("button.mp3"), 1) << "as the pause button clicks";
        sim->frames(60);
        ASSERT_EQ(scene(), "PauseMenu") << "the menu stays up";
        escape();
        sim->frames(1);
        EXPECT_EQ(scene(), c.runScene);
        // The menu is pushed over the run, so a leftover one would make the depth 2.
        EXPECT_EQ(Director::instance().sceneStackDepth(), 1) << "one pause menu, popped";
        EXPECT_NEAR(st()["hero"]["x"].get<double>(), heroX, 30) << "the run went on from where it stood";
    }
}

TEST_F(EscapeKey, TwoPressesInOneFramePushOnePauseMenu) {
    sim->startLevel(1);
    sim->jump();
    sim->frames(20);
    escape();
    // No frame is stepped between the presses, so the second comes before the first one's menu is
    // seen running.
    escape();
    sim->frames(1);
    ASSERT_EQ(scene(), "PauseMenu");
    escape();
    sim->frames(1);
    EXPECT_EQ(scene(), "GameScene") << "one resume leaves no second menu behind";
}

TEST_F(EscapeKey, IsTheBackKeyWhereNoRunIsUnderWay) {
    struct Case {
        const char* name;
        std::function<void(Simulator&)> start;
        const char* after;  // the scene Back leads to; "" when the game ends
    };
    const Case cases[] = {
        {"a level before its first tap", [](Simulator& s) { s.startLevel(1); s.frames(5); }, "SelectLevelScene"},
        {"the level list", [](Simulator& s) { s.startSelect(); s.frames(60); }, "HomeScene"},
        {"the home menu", [](Simulator& s) { s.startHome(); s.frames(5); }, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        c.start(*sim);
        escape();
        sim->frames(60);
        if (*c.after == '\0') {
            EXPECT_TRUE(Director::instance().isEnded());
        } else {
            EXPECT_EQ(scene(), c.after);
        }
    }
}

TEST_F(EscapeKey, OnAPassedLevelsResultItLeavesForTheList) {
    std::string error;
    auto pass = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    ASSERT_TRUE(pass) << error;
    // The result must be showing first, or the press would test a different state.
    ASSERT_TRUE(playReplay(*sim, *pass)["level"]["resultShown"].get<bool>());
    escape();
    sim->frames(60);
    EXPECT_EQ(scene(), "SelectLevelScene");
}

}  // namespace
