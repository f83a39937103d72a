// Level play through the simulator: taps in, stars, lives, screens and the store out.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <string>

#include "common/Replay.h"
#include "engine/actions/Actions.h"
#include "level_play.h"

using namespace hd;
using nlohmann::json;

namespace {

// Drives whole levels through the simulator and checks what comes out: the level's JSON state, the
// sounds, the screen and the store. A test starts a numbered level or a bare course, and the first
// tap sets the hero running; later taps are jumps. Reading the state is not neutral: st(), and so
// level() and lives() which call it, also empties the list of effects gathered since the last
// read. Deaths come from dieOnce, which returns once the level takes taps again, so playWinningRun
// can follow it directly.
class LevelPlay : public LevelPlayTest {
protected:
    // Plays the stored winning taps from now on (the courses are still, so a run after a
    // revival is the first run shifted in time).
    void playWinningRun(int levelNumber) {
        std::string error;
        auto replay = Replay::load(replayPath(levelNumber), error);
        ASSERT_TRUE(replay) << error;
        ASSERT_FALSE(replay->taps.empty());
        for (std::size_t i = 0; i < replay->taps.size(); ++i) {
            // Only the gaps between taps matter: taps stored at 10 and 50 become a tap now and
            // another 40 frames later. The wait before the first stored tap is dropped, so this
            // can begin right after a revival. A failed assertion in here leaves this helper but
            // not the test that called it.
            if (i > 0) sim->frames(replay->taps[i] - replay->taps[i - 1]);
            sim->jump();
        }
        ASSERT_TRUE(until([&] { return level()["resultShown"].get<bool>(); }, 60 * 15)) << "the level was not passed";
        sim->frames(60 * 5);  // every star revealed
    }

    bool haveReplay(int levelNumber) { return std::ifstream(replayPath(levelNumber)).good(); }
};

}  // namespace

// Stars are five times the share of lives left, rounded to nearest. Level 3 has three lives, so
// one death gives 5 * 2 / 3 = 3.33, stored as 3, and two give 1.67, stored as 2.
TEST_F(LevelPlay, StarsComeFromTheLivesLeft) {
    struct Case {
        int level, deaths, stars;
        const char* verdict;
        bool unlocks;
    };
    // The star count alone does not decide the unlock: one star opens the next level after level 1
    // but not after level 2.
    const Case cases[] = {
        {1, 0, 5, "perfect jump !", true}, {1, 1, 4, "great jump !", true}, {1, 2, 3, "cool jump !", true},
        {1, 3, 2, "good jump !", true},    {1, 4, 1, "bad jump !", true},   {3, 0, 5, "perfect jump !", true},
        {3, 1, 3, "cool jump !", true},    {3, 2, 2, "good jump !", false},  // 3 lives: 3.33 and 1.67
        {2, 2, 3, "cool jump !", true},    {2, 3, 1, "bad jump !", false},   // 4 lives: 2.5 rounds up
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level) + " after " + std::to_string(c.deaths) + " deaths");
        // A missing replay skips the rest of the table too, not just this case.
        if (!haveReplay(c.level)) GTEST_SKIP() << "no replay for level " << c.level;
        // Cases must not share a store: the third level 3 case expects lock4 to be unset, although
        // the two before it set it.
        newGame();
        sim->startLevel(c.level);
        for (int i = 0; i < c.deaths; ++i) dieOnce();
        playWinningRun(c.level);
        json l = level();
        EXPECT_EQ(l["starCount"], c.stars);
        EXPECT_EQ(l["starsShown"], c.stars);
        EXPECT_EQ(l["verdict"], c.verdict);
        json store = sim->store();
        EXPECT_EQ(store["star" + std::to_string(c.level)], c.stars);
        std::string next = "lock" + std::to_string(c.level + 1);
        // A missing lock key counts as locked, the same as a value other than 1.
        EXPECT_EQ(store.contains(next) && store[next] == 1, c.unlocks);
        EXPECT_EQ(l["buttons"], c.unlocks ? json({"next", "tryAgain", "list"}) : json({"tryAgain", "list"}));
    }
}

TEST_F(LevelPlay, ABetterStoredResultIsKeptAndAnOpenNextLevelIsOffered) {
    if (!haveReplay(1)) GTEST_SKIP();
    sim->startLevel(1);
    playWinningRun(1);
    ASSERT_EQ(sim->store()["star1"], 5);
    Director::instance().replaceScene(GameScene::sceneWithLevel(1));
    Director::instance().applyPendingSceneChange();
    // Three deaths out of five lives leave two, so this win is worth two stars against the five
    // already stored.
    for (int i = 0; i < 3; ++i) dieOnce();
    playWinningRun(1);
    EXPECT_EQ(level()["starCount"], 2);
    EXPECT_EQ(sim->store()["star1"], 5) << "a worse result never lowers the stored stars";
    EXPECT_EQ(level()["buttons"], json({"next", "tryAgain", "list"}));
}

TEST_F(LevelPlay, LosingTheLastLifeIsGameOverWithNoStarsFourSecondsLater) {
    sim->startLevel(3);  // three lives
    ASSERT_EQ(lives(), 3);
    dieOnce();
    dieOnce();
    EXPECT_EQ(level()["hud"]["life"], "1");
    // The last run is not left to dieOnce, because the four seconds are counted from the very
    // frame in which the lives reach 0.
    sim->jump();
    ASSERT_TRUE(until([&] { return lives() == 0; }));
    EXPECT_EQ(level()["state"], 3);
    EXPECT_EQ(level()["hud"]["life"], "0");
    EXPECT_FALSE(st()["hero"]["visible"].get<bool>());
    // 238 frames after the death the result is still hidden and at 241 it is up, which pins the
    // delay to four seconds within a frame or so.
    sim->frames(60 * 4 - 2);
    EXPECT_FALSE(level()["resultShown"].get<bool>());
    sim->frames(3);
    json l = level();
    EXPECT_TRUE(l["resultShown"].get<bool>());
    EXPECT_EQ(l["starCount"], 0);
    // With no stars the verdict has no exclamation mark, unlike the "bad jump !" of a one-star
    // win.
    EXPECT_EQ(l["verdict"], "bad jump");
    EXPECT_EQ(l["buttons"], json({"tryAgain", "list"}));
    sim->frames(60 * 3);
    EXPECT_FALSE(sim->store().contains("star3")) << "a lost level stores nothing";
    sim->jump();  // a tap on the result screen is not the level's
    EXPECT_EQ(lives(), 0);
}

TEST_F(LevelPlay, ATapInTheAirDoesNothing) {
    startCourse([](FixtureCourse&) {});
    sim->jump();
    sim->frames(10);
    st();  // forget the effects so far
    sim->jump();
    json after = st();
    EXPECT_EQ(after["hero"]["jumpState"], 1);
    EXPECT_EQ(after["effects"], json({"jump.wav"}));
    // That makes 20 of the jump's 60 frames, so the hero is still in the air when the next tap
    // comes.
    sim->frames(20);
    sim->jump();
    EXPECT_EQ(st()["effects"], json::array()) << "no second jump, no sound";
}

TEST_F(LevelPlay, AJumpLandsTwoHundredFurtherAtTheSameHeightOneSecondLater) {
    startCourse([](FixtureCourse&) {});
    sim->jump();
    sim->frames(20);
    json before = st()["hero"];
    sim->jump();
    // The jump lasts 60 frames: after 59 he must still be in the air, and the next frame lands
    // him.
    sim->frames(59);
    EXPECT_EQ(st()["hero"]["jumpState"], 1);
    sim->frames(1);
    json landed = st();
    EXPECT_EQ(landed["hero"]["jumpState"], 0);
    // It lands 200 further on, then runs its step of that same frame.
    EXPECT_NEAR(landed["hero"]["x"].get<double>(), before["x"].get<double>() + 200 + 200.0 / 60, 0.01);
    EXPECT_NEAR(landed["hero"]["y"].get<double>(), before["y"].get<double>(), 0.01);
    EXPECT_EQ(landed["effects"].back(), "fall.wav");
}

TEST_F(LevelPlay, DuringAJumpTheHitBoxTurnsAndItsBoxChangesShape) {
    startCourse([](FixtureCourse&) {});
    // The first tap starts the run and the second, with no frame between them, is the jump, so the
    // 15 frames below are counted from take-off.
    sim->jump();
    sim->jump();
    sim->frames(15);  // a quarter of the way: turned 45 degrees
    json hero = st()["hero"];
    EXPECT_NEAR(hero["rotation"].get<double>(), 45, 0.5);
    // A box 24 wide and 32 high turned by 45 degrees would span (24 + 32) * 0.707, about 39.6,
    // both ways, which clears both limits.
    EXPECT_GT(hero["box"][2].get<double>(), 24 + 10);
    EXPECT_GT(hero["box"][3].get<double>(), 32);
}

TEST_F(LevelPlay, TheTrapBlockLeapsOncePerLifeAndGoesBackAfterADeath) {
    Sprite* trap = nullptr;
    startCourse([&](FixtureCourse& c) { trap = c.addBlockBack(Vec2(400, c.floorY + 16), 3); });
    ASSERT_EQ(trap->getTag(), 103);
    sim->jump();
    ASSERT_TRUE(until([&] { return trap->getPositionX() > 400; }));
    // The leap covers 200 in at most these few frames, well before the hero arrives, so he then
    // dies at the block's new place.
    sim->frames(12);
    EXPECT_NEAR(trap->getPositionX(), 600, 0.01);
    ASSERT_TRUE(until([&] { return lives() == 4; })) << "it is still deadly where it lands";
    EXPECT_NEAR(trap->getPositionX(), 600, 0.01) << "once per life";
    sim->frames(30);
    EXPECT_NEAR(trap->getPositionX(), 600, 0.01) << "it waits half a second";
    // Now 61 frames after the death: the half second of waiting and the way back are both over.
    sim->frames(31);
    EXPECT_NEAR(trap->getPositionX(), 400, 0.01);
    ASSERT_TRUE(until([&] { return !level()["busy"].get<bool>(); }));
    sim->jump();
    ASSERT_TRUE(until([&] { return trap->getPositionX() > 400; })) << "armed again for the next life";
}

// The block's left edge is at finishX + 12 and the hero's box reaches 12 ahead of his centre, so
// both edges meet exactly when his x is finishX. As touching edges count as a hit, finish and hit
// fall in one frame, and the finish must win.
TEST_F(LevelPlay, ReachingTheFinishInTheFrameOfAHitPassesTheLevel) {
    Sprite* late = nullptr;
    // The first frame the hero touches this block is the frame its x reaches the finish line.
    startCourse([&](FixtureCourse& c) { late = c.addBlock(Size(32, 32), Vec2(c.finishX + 12 + 16, c.floorY + 16), 1); });
    sim->jump();
    ASSERT_TRUE(until([&] { return st()["hero"]["x"].get<double>() >= 996; }));
    EXPECT_EQ(lives(), 5);
    ASSERT_TRUE(until([&] { return level()["resultShown"].get<bool>(); }));
    sim->frames(60 * 4);
    EXPECT_EQ(level()["starCount"], 5);
}

TEST_F(LevelPlay, ADeathBeforeTheFirstTapCostsNothingAndTheLevelComesBack) {
    startCourse([](FixtureCourse& c) {
        Sprite* sweeper = c.addBlock(Size(32, 32), Vec2(300, c.floorY + 16), 1);
        // It moves 5 a frame, reaches the hero after about 50 frames and is past him after about
        // 61, so it is gone when the level comes back.
        sweeper->runAction(MoveBy::create(2, Vec2(-600, 0)));
    });
    ASSERT_TRUE(until([&] { return level()["busy"].get<bool>(); })) << "the sweeper reaches the standing hero";
    EXPECT_EQ(lives(), 5);
    EXPECT_EQ(level()["state"], 4);
    EXPECT_FALSE(level()["hud"]["onScreen"].get<bool>());
    ASSERT_TRUE(until([&] { return !level()["busy"].get<bool>(); }, 60 * 3));
    EXPECT_TRUE(st()["hero"]["visible"].get<bool>());
    sim->jump();
    EXPECT_TRUE(level()["started"].get<bool>());
    EXPECT_EQ(level()["state"], 1);
}

TEST_F(LevelPlay, TheHudStaysAboveTheScreenUntilTheFirstTap) {
    sim->startLevel(1);
    EXPECT_FALSE(level()["hud"]["onScreen"].get<bool>());
    sim->tap({920, 606});  // where the pause button will be
    sim->frames(2);
    EXPECT_EQ(st()["scene"], "GameScene");
    EXPECT_TRUE(level()["started"].get<bool>()) << "the pause button is off screen: the tap is the level's first";
}

TEST_F(LevelPlay, PauseFreezesTheLevelAndResumeGoesOnWhereItStood) {
    sim->startLevel(1);
    sim->jump();
    sim->frames(20);
    // This read also empties the effects, so the button sound is alone in the list checked after
    // the pause.
    EXPECT_TRUE(level()["hud"]["onScreen"].get<bool>());
    sim->tap({920, 606});
    sim->frames(1);
    json paused = st();
    EXPECT_EQ(paused["scene"], "PauseMenu");
    EXPECT_EQ(paused["effects"], json({"button.mp3"}));
    sim->frames(120);
    sim->back();
    sim->frames(1);
    json resumed = st();
    EXPECT_EQ(resumed["scene"], "GameScene");
    // The start x is 24 and a frame of running is 200 / 60, so the sum is 24 + 66.67 + 3.33 = 94.
    // Running on through the 120 paused frames would have added 400.
    EXPECT_NEAR(resumed["hero"]["x"].get<double>(), 24 + 20 * 200.0 / 60 + 200.0 / 60, 0.05)
        << "two frames of running after the pause, nothing during it";
}

TEST_F(LevelPlay, TryAgainFromThePauseMenuLeavesOneLevelSceneAlive) {
    sim->startLevel(2);
    long settled = 0;
    for (int round = 0; round < 4; ++round) {
        sim->jump();
        sim->frames(10);
        sim->tap({920, 606});
        sim->frames(1);
        ASSERT_EQ(st()["scene"], "PauseMenu");
        // The column of three buttons is centred on the screen; try again is the middle one.
        sim->tap({480, 320});
        sim->frames(40);
        ASSERT_EQ(st()["scene"], "GameScene");
        // The paused level lies under the menu on the scene stack, so try again has to clear both
        // and leave just the new level.
        EXPECT_EQ(Director::instance().sceneStackDepth(), 1);
        EXPECT_EQ(level()["lives"], 4);
        EXPECT_FALSE(level()["started"].get<bool>()) << "a fresh level";
        // The count is taken after the second retry, so objects made once and then kept do not
        // look like a leak. Rounds 2 and 3 must match it exactly.
        if (round == 1) settled = Ref::liveCount();
        if (round > 1) {
            EXPECT_EQ(Ref::liveCount(), settled) << "no frozen scene piles up";
        }
    }
}

TEST_F(LevelPlay, BuildingALevelStoresItAsTheCurrentLevelAtOnce) {
    sim->startLevel(3);
    // No frame is stepped between building the level and this read, so the store has to be written
    // while the level is being set up. The key's spelling is part of the stored data.
    EXPECT_EQ(sim->store()["userDefaultCurentLevel"], 3);
    Director::instance().replaceScene(GameScene::sceneWithLevel(51));
    Director::instance().applyPendingSceneChange();
    EXPECT_EQ(level()["number"], 51) << "an unknown number keeps its number";
    EXPECT_EQ(sim->store()["userDefaultCurentLevel"], 51);
}

TEST_F(LevelPlay, TheBackKeyLeavesForTheLevelList) {
    sim->startLevel(1);
    sim->back();
    sim->frames(40);
    EXPECT_EQ(st()["scene"], "SelectLevelScene");
}

TEST_F(LevelPlay, AHeroStoppedInTheAirLandsOnceAndStandsUpright) {
    // He takes off at about x 91 and the block spans 130 to 170, with its underside 60 above the
    // floor line, so he meets it in mid-jump.
    startCourse([](FixtureCourse& c) { c.addBlock(Size(40, 20), Vec2(150, c.floorY + 70), 1); });
    sim->jump();
    sim->frames(20);
    sim->jump();
    // Reads out the effects still waiting before heard is cleared, so that the count of landings
    // below starts from the jump itself.
    st();
    heard.clear();
    ASSERT_TRUE(until([&] { return lives() == 4; }, 60)) << "the jump runs into the block in the air";
    json after = st();
    // The landing sound is counted over all the reads made while waiting, since a single state
    // holds just the effects since the read before it.
    EXPECT_EQ(std::count(heard.begin(), heard.end(), "fall.wav"), 1);
    EXPECT_EQ(after["hero"]["jumpState"], 0);
    EXPECT_EQ(after["hero"]["rotation"], 0);
    EXPECT_EQ(after["hero"]["bodyRotation"], 0);
    EXPECT_FALSE(after["hero"]["visible"].get<bool>()) << "hidden while the level is busy";
    EXPECT_NEAR(after["hero"]["x"].get<double>(), 24, 0.01) << "back at the start";
}

TEST_F(LevelPlay, ABlockThatOnlyTouchesTheHitBoxEdgeKills) {
    // The standing hero's box spans x 12..36; this block starts exactly at 36.
    startCourse([](FixtureCourse& c) { c.addBlock(Size(32, 32), Vec2(36 + 16, c.floorY + 24), 1); });
    // One frame is enough: neither the hero nor the block moves, so the hit comes from the
    // starting positions alone.
    sim->frames(1);
    EXPECT_TRUE(level()["busy"].get<bool>()) << "edges that touch count as a hit";
    EXPECT_EQ(lives(), 5) << "before the first tap it costs nothing";
}
