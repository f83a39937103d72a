// What the game does for a host whose page can be hidden, left by the browser's Back or opened
// on any level by its address: the run waits on its pause menu, Back knows where it would end
// the game, a link's level opens only when the player's progress has it open, and a blow is
// felt as a short pulse while the effects are on.
#include <gtest/gtest.h>

#include <string>

#include "app/GameApplication.h"
#include "app/GameSound.h"
#include "app/Global.h"
#include "app/HitPulse.h"
#include "engine/platform/Haptics.h"
#include "engine/scene/Director.h"
#include "level_play.h"

using hd::Director;
using nlohmann::json;

namespace {

class Leaving : public LevelPlayTest {
public:  // the cases' tables reach the screens through these
    using LevelPlayTest::start;
    using SimTest::sim;
    using SimTest::step;
    void playLevel(int n) {
        start(n);
        step(30);
        sim->jump();  // the first tap starts the run
        step(5);
    }
    void playSurvival() {
        sim->startSurvival();
        step(40);
        sim->jump();
        step(5);
    }
};

TEST_F(Leaving, ARunUnderWayPausesAtOnceAndStaysPausedAndNothingElseMoves) {
    struct Case {
        const char* name;
        void (*reach)(Leaving&);
        bool pauses;
        const char* sceneAfter;
    };
    const Case cases[] = {
        {"a level played", [](Leaving& t) { t.playLevel(1); }, true, "PauseMenu"},
        {"a survival run", [](Leaving& t) { t.playSurvival(); }, true, "PauseMenu"},
        {"the pause menu already on", [](Leaving& t) { t.playLevel(1); t.sim->execute("escape"); t.step(5); },
         false, "PauseMenu"},
        {"a level before its first tap", [](Leaving& t) { t.start(1); t.step(30); }, false, "GameScene"},
        {"the home menu", [](Leaving& t) { t.step(30); }, false, "HomeScene"},
        {"the level list", [](Leaving& t) { t.sim->startSelect(); t.step(30); }, false, "SelectLevelScene"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        c.reach(*this);
        EXPECT_EQ(GameApplication::pauseRunUnderWay(), c.pauses);
        // On show at once, before any step: the run did not move on the way out.
        EXPECT_EQ(scene(), c.sceneAfter);
        // Asked again (a second hide): still there, not resumed.
        EXPECT_FALSE(GameApplication::pauseRunUnderWay());
        step(30);
        EXPECT_EQ(scene(), c.sceneAfter);
    }
}

TEST_F(Leaving, OnlyOnTheHomeMenuDoesBackEndTheGame) {
    step(30);
    EXPECT_TRUE(GameApplication::backEndsGame());
    sim->startSelect();
    step(30);
    EXPECT_FALSE(GameApplication::backEndsGame());
    playLevel(1);
    EXPECT_FALSE(GameApplication::backEndsGame());
    sim->execute("escape");
    step(5);
    EXPECT_FALSE(GameApplication::backEndsGame());
    sim->startHome();
    step(30);
    sim->back();  // the game's own Back ends it here
    EXPECT_TRUE(GameApplication::backEndsGame());
}

// A link's level: open ones start, the others (and numbers past the game's) give the level list.
TEST_F(Leaving, ALinksLevelOpensOnlyWhenTheStoreHasItOpen) {
    struct Case {
        const char* name;
        int level;
        int unlocked;  // a level the player has opened (0: none)
        bool opens;
    };
    const Case cases[] = {
        {"level 1, always open", 1, 0, true},
        {"level 50 on a fresh store", 50, 0, false},
        {"level 7, opened", 7, 7, true},
        {"level 8, only 7 opened", 8, 7, false},
        {"level 0", 0, 0, false},
        {"level 51", 51, 51, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        if (c.unlocked) Global::sharedGlobal()->userSetUnlockForLevel(c.unlocked, 1);
        EXPECT_EQ(GameApplication::startOnOpenLevel(c.level), c.opens);
        Director::instance().replaceScene(GameApplication::makeFirstScene());
        step(2);
        json s = st();
        if (c.opens) {
            ASSERT_TRUE(s.contains("level")) << s.dump();
            EXPECT_EQ(s["level"]["number"], c.level);
        } else {
            EXPECT_EQ(s["scene"], "SelectLevelScene");
        }
    }
    GameApplication::startOn(0, false);  // the next game starts on the home menu again
}

TEST_F(Leaving, EachDeathAndEachSurvivalHitPulsesWhileTheEffectsAreOn) {
    hd::RecordingHaptics motor;
    hd::Haptics::setCurrent(&motor);
    for (bool effects : {true, false}) {
        SCOPED_TRACE(effects ? "effects on" : "effects off");
        newGame();
        GameSound::sharedGameSound()->setEffectEnable(effects);
        motor.pulses.clear();
        playLevel(1);  // no jump: the first obstacle kills
        int before = lives();
        awaitDeathAndRevival(before);
        EXPECT_EQ(motor.pulses, effects ? std::vector<int>{kHitPulseMs} : std::vector<int>{});

        motor.pulses.clear();
        playSurvival();
        // A hit cuts the speed (300 to 500) to a tenth.
        ASSERT_TRUE(until([&] { return st()["survival"]["runSpeed"].get<float>() < 100; }, 20 * 60)) << "no hit";
        EXPECT_EQ(motor.pulses.size(), effects ? 1u : 0u);
    }
    hd::Haptics::setCurrent(nullptr);
}

}  // namespace
