// Levels 38 to 50 played through the simulator: the trigger stars and what they open, the trap
// that re-arms, the saucers' beams and their timer, and the moving shapes the courses share.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "common/Replay.h"
#include "common/ReplayTaps.h"
#include "level/Hero.h"
#include "level_play.h"

using namespace hd;
using nlohmann::json;

namespace {

constexpr float kFloor = 106;
constexpr Vec2 kPauseButton{920, 606};

class LateLevels : public LevelPlayTest {
protected:
    static Node* block(std::size_t k) { return playing()->blocks.at(k).get(); }
    static Node* star(std::size_t k) { return playing()->stars.at(k).get(); }
    static Hero& hero() { return *playing()->hero; }

    // Plays the level's stored winning taps from its first frame until pred holds, then stops
    // tapping; false if the replay ran out first.
    bool playStoredUntil(int levelNumber, const std::function<bool()>& pred) {
        std::string error;
        auto replay = Replay::load(replayPath(levelNumber), error);
        EXPECT_TRUE(replay) << error;
        if (!replay) return false;
        sim->startLevel(levelNumber);
        startFrame = sim->frame();
        bool held = false;
        playReplayFrames(*replay, 0, replay->frames, [&] { sim->jump(); }, [&](int) {
            sim->frames(1);
            held = pred();
            return !held;
        });
        return held;
    }
    uint64_t startFrame = 0;  // the simulator's frame when playStoredUntil built the level
};

void expectAt(const Node* n, Vec2 p, const char* what) {
    EXPECT_NEAR(n->getPositionX(), p.x, 0.01) << what;
    EXPECT_NEAR(n->getPositionY(), p.y, 0.01) << what;
}

float distance(Vec2 a, Vec2 b) { return std::hypot(a.x - b.x, a.y - b.y); }
Vec2 centre(const Rect& r) { return {r.minX() + r.size.width / 2, r.minY() + r.size.height / 2}; }

}  // namespace

TEST_F(LateLevels, Level42PlaysWithFiveLivesAndOneStarUnlocksTheNext) {
    sim->startLevel(42);
    json l = sim->state()["level"];
    EXPECT_EQ(l["lifeCount"], 5);
    EXPECT_EQ(l["unlockStars"], 1);
    EXPECT_EQ(l["lives"], 5);
    for (int i = 0; i < 4; ++i) dieOnce();
    ASSERT_EQ(lives(), 1);
    EXPECT_EQ(game()->state(), GameScene::kPlaying) << "four deaths of five lives are not game over";
    // The hero is carried to the finish to see what one life left is worth.
    sim->jump();
    hero().setPosition(Vec2(playing()->finishX, hero().position().y));
    ASSERT_TRUE(until([&] { return playing()->resultShown(); }, 60 * 5));
    sim->frames(60 * 3);
    EXPECT_EQ(playing()->starCount, 1);
    json store = sim->store();
    EXPECT_EQ(store["star42"], 1);
    EXPECT_EQ(store["lock43"], 1) << "one star unlocks level 43";
    EXPECT_EQ(sim->state()["level"]["buttons"], json({"next", "tryAgain", "list"}));
}

TEST_F(LateLevels, Level42StarDropsTheDoorForGood) {
    const float f = kFloor;
    ASSERT_TRUE(playStoredUntil(42, [&] { return !star(0)->isVisible(); })) << "no jump took the star";
    Node* door = block(2);
    sim->frames(36);
    expectAt(door, {733, f + 32}, "the door dropped beside the last brick");
    // No more jumps: the sliding block or the crusher kills.
    ASSERT_TRUE(until([&] { return lives() < 5; })) << "the hero never died";
    ASSERT_TRUE(until([&] { return !busy(); }));
    sim->jump();
    sim->frames(60);
    expectAt(door, {733, f + 32}, "a death leaves the door open");
    EXPECT_FALSE(star(0)->isVisible());
}

// With the door dropped onto the brick behind it, the last jump clears the one wall from a
// window of take-offs, and dies on either side of it: the level is hard, not closed.
TEST_F(LateLevels, Level42LastJumpPassesFromOneWindowOfTakeOffs) {
    std::string error;
    auto stored = Replay::load(replayPath(42), error);
    ASSERT_TRUE(stored) << error;
    ASSERT_EQ(stored->taps.size(), 3u);
    std::vector<int> passes;
    const int from = stored->taps[1] + 60, to = stored->taps[2] + 60;
    for (int takeOff = from; takeOff <= to; ++takeOff) {
        Replay r = *stored;
        r.taps[2] = takeOff;
        r.frames = takeOff + 240;
        newGame();
        json end = playReplay(*sim, r)["level"];
        if (end["lives"] == 5 && end["state"] == GameScene::kEnded) passes.push_back(takeOff);
    }
    ASSERT_GE(passes.size(), 10u) << "too narrow a window to play";
    EXPECT_EQ(passes.back() - passes.front() + 1, static_cast<int>(passes.size())) << "one window, no gaps";
    EXPECT_GT(passes.front(), from) << "too early a jump meets the wall";
    EXPECT_LT(passes.back(), to) << "too late a jump meets the wall";
}

TEST_F(LateLevels, Level43ReArmsItsTrapAtTheFirstTapAfterADeath) {
    const float f = kFloor;
    ASSERT_TRUE(playStoredUntil(43, [&] { return !star(0)->isVisible(); })) << "the star was never taken";
    // No more jumps: the sprung trap kills.
    ASSERT_TRUE(until([&] { return lives() < 5; })) << "the sprung trap never killed";
    ASSERT_TRUE(until([&] { return !busy(); }));
    // The death itself puts nothing back; only the next run does.
    expectAt(block(1), {500, f + 16}, "block 1 slid in");
    expectAt(block(2), {768, f + 31}, "block 2 fell");
    EXPECT_FALSE(star(0)->isVisible());

    sim->jump();
    expectAt(block(1), {992, f + 16}, "block 1 off screen to the right");
    expectAt(block(2), {768, 672}, "block 2 above the screen");
    EXPECT_TRUE(star(0)->isVisible());
    sim->frames(60);
    expectAt(block(1), {992, f + 16}, "block 1 waits again");
    expectAt(block(2), {768, 672}, "block 2 waits again");
}

TEST_F(LateLevels, Level44StarHopsThreeHundredToAndFroBeforeAnyTap) {
    sim->startLevel(44);
    float lo = 1e9f, hi = -1e9f;
    for (int i = 0; i < 12 * 60; ++i) {
        sim->frames(1);
        lo = std::min(lo, star(0)->getPositionX());
        hi = std::max(hi, star(0)->getPositionX());
        if (i == 6 * 60 - 1) {
            EXPECT_NEAR(star(0)->getPositionX(), 620, 0.5) << "at the far end after 6 s";
        }
    }
    EXPECT_NEAR(lo, 320, 0.5);
    EXPECT_NEAR(hi, 620, 0.5);
    EXPECT_NEAR(star(0)->getPositionX(), 320, 0.5) << "back at the start after 12 s";
}

TEST_F(LateLevels, Level44WallFallsFlatOnceAndStaysFlatAfterADeath) {
    const float f = kFloor;
    ASSERT_TRUE(playStoredUntil(44, [&] { return !star(0)->isVisible(); })) << "the star was never taken";
    Node* wall = block(0);
    // The hero is still inside the hidden star's box; touching it again must not fell the wall
    // a second time.
    sim->frames(1);
    ASSERT_TRUE(hero().checkHited(star(0)->boundingBox())) << "the test needs the hero on the hidden star";
    sim->frames(40);
    EXPECT_NEAR(wall->getRotation(), 90, 0.001);
    Rect flat = wall->boundingBox();
    EXPECT_NEAR(flat.minX(), 720, 0.01);
    EXPECT_NEAR(flat.maxX(), 848, 0.01);
    EXPECT_NEAR(flat.minY(), f, 0.01);
    EXPECT_NEAR(flat.maxY(), f + 32, 0.01);

    // No more jumps: the hero runs into a mouse or the fallen wall.
    ASSERT_TRUE(until([&] { return lives() < 3; })) << "the hero never died";
    ASSERT_TRUE(until([&] { return !busy(); }));
    sim->jump();
    for (int i = 0; i < 120; ++i) {
        sim->frames(1);
        ASSERT_NEAR(wall->getRotation(), 90, 0.001) << "frame " << i << " after the new start";
    }
    EXPECT_FALSE(star(0)->isVisible()) << "the star stays taken";
}

TEST_F(LateLevels, Level45GateAndSpinningBarKillBeforeTheStar) {
    // At 4 s both bars lie flat pointing left and start sweeping up; the hero is put just where
    // one sweeps and far from the other and from the mouse (then at 507, heading left).
    struct Case {
        const char* bar;
        float heroX;
    };
    for (const Case& c : {Case{"spinning bar", 250}, Case{"gate", 600}}) {
        SCOPED_TRACE(c.bar);
        newGame();
        sim->startLevel(45);
        sim->frames(228);
        sim->jump();
        sim->frames(12);
        ASSERT_EQ(lives(), 3);
        hero().setPosition(Vec2(c.heroX, hero().position().y));
        EXPECT_TRUE(until([&] { return lives() == 2; }, 15)) << "the " << c.bar << " did not kill";
    }
}

TEST_F(LateLevels, Level45GatePointsDownForTheRestOfTheLevelOnceTheStarIsTaken) {
    ASSERT_TRUE(playStoredUntil(45, [&] { return !star(0)->isVisible(); })) << "the star was never taken";
    Node* gate = block(0);
    auto pointsDown = [&] {
        Rect r = gate->boundingBox();
        return r.maxY() <= kFloor && r.minY() <= kFloor - 120;
    };
    sim->frames(31);
    ASSERT_TRUE(pointsDown()) << "rotation " << gate->getRotation();
    // A death: the hero put into the spinning bar as it starts sweeping up from the left, which
    // it does every 2 s from the level's first frame.
    ASSERT_TRUE(until([&] { return (sim->frame() - startFrame) % 120 == 0; }));
    hero().setPosition(Vec2(250, hero().position().y));
    ASSERT_TRUE(until([&] { return lives() < 3; }, 15));
    ASSERT_TRUE(until([&] { return !busy(); }));
    sim->jump();
    for (int i = 0; i < 4 * 60; ++i) {
        sim->frames(1);
        ASSERT_TRUE(pointsDown()) << "frame " << i << " after the new start";
    }
    EXPECT_FALSE(star(0)->isVisible());
}

TEST_F(LateLevels, Level49FirstDropComesPointFourSecondsAfterTheLevelIsBuilt) {
    sim->startLevel(49);
    sim->frames(23);
    EXPECT_LT(block(0)->getPositionY(), 0) << "beam A still waits below the screen";
    sim->frames(2);
    EXPECT_EQ(game()->state(), GameScene::kReady);
    EXPECT_GT(block(0)->getPositionY(), kFloor + 180) << "beam A dropped from under its saucer";
    EXPECT_NEAR(block(0)->getPositionX(), 280, 0.01);
}

TEST_F(LateLevels, Level49BeamsFreezeWhilePausedAndRestartAtTheNextTickAfter) {
    sim->startLevel(49);
    CoreLevel* l49 = playing();  // its scene stays alive under the pause menu
    Node* beamA = block(0);
    Node* beamB = block(1);
    sim->jump();  // the pause button is on screen once the run has begun
    // Beam A falls out of the screen 0.53 s after each drop and is dropped again at the next
    // tick: it is below the screen from 0.93 s to 1.2 s.
    sim->frames(59);
    ASSERT_LT(beamA->getPositionY(), 0);
    sim->tap(kPauseButton);
    sim->frames(1);
    ASSERT_EQ(playing(), nullptr) << "the pause menu is shown";
    Vec2 a = beamA->getPosition(), b = beamB->getPosition();
    sim->frames(3 * 60);
    expectAt(beamA, a, "beam A while paused");
    expectAt(beamB, b, "beam B while paused");

    sim->back();  // resume
    sim->frames(1);
    ASSERT_EQ(playing(), l49);
    // The timer picks up where it stood: 0.2 s are left to its next tick.
    sim->frames(10);
    EXPECT_LT(beamA->getPositionY(), 0) << "no tick was replayed at the resume";
    EXPECT_TRUE(until([&] { return beamA->getPositionY() > 0; }, 3)) << "beam A restarted at the next tick";
}

TEST_F(LateLevels, Level49RestartsNoBeamOnceTheLevelHasEnded) {
    sim->startLevel(49);
    for (int i = 0; i < 5; ++i) dieOnce();
    ASSERT_EQ(game()->state(), GameScene::kEnded);
    sim->frames(60);  // whatever was falling has left the screen
    for (int i = 0; i < 3 * 60; ++i) {
        sim->frames(1);
        ASSERT_LT(block(0)->getPositionY(), 0) << "beam A restarted " << i << " frames on";
        ASSERT_LT(block(1)->getPositionY(), 0) << "beam B restarted " << i << " frames on";
    }
}

TEST_F(LateLevels, ANumberAboveFiftyPlaysLevelFiftysCourse) {
    auto course = [](int n) {
        Director::instance().replaceScene(GameScene::sceneWithLevel(n));
        Director::instance().applyPendingSceneChange();
        std::vector<Rect> boxes;
        for (auto& b : playing()->blocks) boxes.push_back(b->boundingBox());
        return boxes;
    };
    std::vector<Rect> fifty = course(50);
    ASSERT_FALSE(fifty.empty());
    for (int n : {51, 99}) {
        SCOPED_TRACE(n);
        std::vector<Rect> other = course(n);
        EXPECT_EQ(game()->levelNumber(), n) << "the scene keeps the number it was given";
        ASSERT_EQ(other.size(), fifty.size());
        for (std::size_t k = 0; k < fifty.size(); ++k) {
            EXPECT_EQ(other[k].origin.x, fifty[k].origin.x) << "block " << k;
            EXPECT_EQ(other[k].origin.y, fifty[k].origin.y) << "block " << k;
            EXPECT_EQ(other[k].size.width, fifty[k].size.width) << "block " << k;
        }
    }
}

TEST_F(LateLevels, ArmsSweepClockwisePistonsRiseEightyAndThePendulumSwingsUnderItsPivot) {
    const float f = kFloor;
    sim->startLevel(46);  // arm of 3 from (200, f+100) with a 1 s period (blocks 0 to 2), piston at 600
    struct Sample {
        int frame;
        Vec2 armEnd;     // the centre of the arm's last brick
        float pistonTop;
    };
    const Sample samples[] = {
        {0, {200, f + 20}, f + 80},     // hanging down, piston down
        {30, {143.43f, f + 43.43f}, f + 160},  // an eighth of a turn, piston up
        {60, {120, f + 100}, f + 160},  // pointing left, piston waits up
        {90, {143.43f, f + 156.57f}, f + 80},
        {120, {200, f + 180}, f + 80},  // pointing up, piston waits down
    };
    int at = 0;
    for (const Sample& s : samples) {
        sim->frames(s.frame - at);
        at = s.frame;
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        Vec2 end = centre(block(2)->boundingBox());
        EXPECT_NEAR(end.x, s.armEnd.x, 0.05);
        EXPECT_NEAR(end.y, s.armEnd.y, 0.05);
        EXPECT_NEAR(block(3)->boundingBox().maxY(), s.pistonTop, 0.05);
    }

    sim->startLevel(48);  // the pendulum is block 1, pivot (320, f+200)
    const Vec2 pivot{320, f + 200};
    const struct {
        int frame;
        float x;
    } swing[] = {{0, 320 + 124.45f}, {120, 320}, {240, 320 - 124.45f}, {246, 320 - 124.45f}, {486, 320 + 124.45f}};
    at = 0;
    for (const auto& s : swing) {
        sim->frames(s.frame - at);
        at = s.frame;
        SCOPED_TRACE("frame " + std::to_string(s.frame));
        Vec2 bob = centre(block(1)->boundingBox());
        EXPECT_NEAR(distance(bob, pivot), 176, 0.05) << "the bob hangs 176 below its pivot";
        EXPECT_NEAR(bob.x, s.x, 0.05);
        EXPECT_LT(bob.y, pivot.y);
    }
}
