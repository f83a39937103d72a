// Levels 5 to 12 played through the simulator: the stars, drops and gates that change a course
// while it is played, and what stays changed after a death.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "app/GameSound.h"
#include "engine/render/Sprite.h"
#include "level_play.h"
#include "stages/stage10.h"
#include "stages/stage11.h"
#include "stages/stage5.h"
#include "stages/stage6.h"
#include "stages/stage8.h"

using namespace hd;
using nlohmann::json;

namespace {

constexpr float f = 106;  // the ground line

class Levels5To12 : public LevelPlayTest {};

Rect box(const RefPtr<Node>& n) { return n->boundingBox(); }

}  // namespace

TEST_F(Levels5To12, Level5HidesADeadlyBlockOffScreenThatTheStarBringsOntoTheCourse) {
    stage5* l = start<stage5>(5);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->blocks.size(), 2u) << "the waiting block counts from the start";
    EXPECT_EQ(nodeToJson(l->blocks[1].get())["image"], "brick3.png") << "block 1 is the dark one, made second";
    EXPECT_EQ(l->blocks[1]->getPosition(), Vec2(992, f + 16));

    // Off screen it kills all the same: a hero standing next to it before the first tap is hit.
    l->hero->setPosition(Vec2(970, l->hero->position().y));
    step();
    EXPECT_TRUE(level()["busy"].get<bool>());

    l = start<stage5>(5);
    tapAt({0, 56});  // start, then the jump over the long brick, through the star
    ASSERT_TRUE(until([&] { return !l->stars[0]->isVisible(); }, 90)) << "the jump takes the star";
    EXPECT_EQ(l->blocks[1]->getPositionX(), 992) << "it has not moved before the star was taken";
    step(48);
    EXPECT_EQ(l->blocks[1]->getPosition(), Vec2(486, f + 16)) << "0.8 s later it stands on the course";
    ASSERT_TRUE(until([&] { return lives() == 4; }, 120)) << "unjumped, it stops the hero";
    EXPECT_EQ(l->blocks[1]->getPosition(), Vec2(486, f + 16)) << "and it stays there";
}

TEST_F(Levels5To12, Level6DropsItsBlocksInOrderAndKeepsThemDownAfterADeath) {
    stage6* l = start<stage6>(6);
    ASSERT_NE(l, nullptr);
    for (std::size_t k = 0; k < 3; ++k) {
        SCOPED_TRACE("block " + std::to_string(k));
        EXPECT_NEAR(box(l->blocks[k]).minY(), 630, 0.01) << "only the lowest 10 show";
    }

    // Over the corner cube and the first drop, then no jump over the second: the hero dies past 480.
    tapAt({1, 21, 89});
    ASSERT_TRUE(until([&] { return heroX() >= 480; }));
    step(31);  // the second drop is over
    EXPECT_EQ(box(l->blocks[0]), Rect(390, f, 64, 64));
    EXPECT_EQ(box(l->blocks[1]), Rect(630, f, 64, 64));
    ASSERT_TRUE(until([&] { return lives() == 3; }, 120));
    EXPECT_NEAR(box(l->blocks[2]).minY(), 630, 0.01) << "the third waits for x 720";
    EXPECT_EQ(l->blocks[2]->numberOfRunningActions(), 0);

    // The next run finds both down at once and the same jumps carry it under the last drop.
    startNextRun();
    tapAt({20, 88, 159});
    EXPECT_EQ(box(l->blocks[0]), Rect(390, f, 64, 64)) << "nothing was undone by the death";
    EXPECT_EQ(box(l->blocks[1]), Rect(630, f, 64, 64));
    ASSERT_TRUE(until([&] { return heroX() >= 700; }));
    EXPECT_NEAR(box(l->blocks[2]).minY(), 630, 0.01);
    ASSERT_TRUE(until([&] { return heroX() >= 720; }));
    step(31);
    EXPECT_EQ(box(l->blocks[2]), Rect(880, f + 94, 64, 64)) << "it hangs from f+94, over the hero's head";
    ASSERT_TRUE(until([&] { return level()["resultShown"].get<bool>(); }));
    EXPECT_EQ(lives(), 3);
}

TEST_F(Levels5To12, Level8LiftsTheTowerOnceAndItsSoundIgnoresTheEffectsSwitch) {
    struct Case {
        bool effectsOn;
        int jumpSounds;  // a jump is heard only with effects on
    };
    for (const Case& c : {Case{true, 2}, Case{false, 0}}) {
        SCOPED_TRACE(c.effectsOn ? "effects on" : "effects off");
        heard.clear();
        GameSound::sharedGameSound()->setEffectEnable(c.effectsOn);
        stage8* l = start<stage8>(8);
        ASSERT_NE(l, nullptr);
        const Rect tower(800, f, 64, 128);
        ASSERT_EQ(box(l->blocks[2]), tower);

        tapAt({22, 67, 144});  // the second jump takes the star
        ASSERT_TRUE(until([&] { return !l->stars[0]->isVisible(); }, 120));
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "break.mp3"), 1);
        step(30);
        EXPECT_EQ(box(l->blocks[2]), Rect(800, f + 100, 64, 128));
        ASSERT_TRUE(until([&] { return level()["resultShown"].get<bool>(); })) << "the hero runs under it";
        EXPECT_EQ(lives(), 6);
        EXPECT_EQ(box(l->blocks[2]), Rect(800, f + 100, 64, 128)) << "lifted once, by 100";
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "break.mp3"), 1) << "the hidden star cannot fire again";
        EXPECT_EQ(std::count(heard.begin(), heard.end(), "jump.wav"), c.jumpSounds);
    }
}

TEST_F(Levels5To12, Level11ClosesOnlyTheGateWhoseStarWasTakenAfterADeath) {
    stage11* l = start<stage11>(11);
    ASSERT_NE(l, nullptr);
    const Vec2 gate1Top(400, f + 40), gate2Top(900, f + 40);

    // A late jump brushes star A on the way up and lands short of gate 1's low brick.
    tapAt({0});
    ASSERT_TRUE(until([&] { return heroX() >= 180; }));
    sim->jump();
    ASSERT_TRUE(until([&] { return !l->starA->isVisible(); }, 60)) << "the jump takes star A";
    step(30);
    EXPECT_EQ(l->blocks[1]->getPosition(), gate1Top + Vec2(0, 140)) << "gate 1 is open";
    ASSERT_TRUE(until([&] { return lives() == 4; }, 120));

    EXPECT_TRUE(l->starA->isVisible()) << "star A is back at once";
    for (int i = 0; i < 40; ++i) {  // the 0.5 s of closing and a little more
        step();
        ASSERT_TRUE(l->starB->isVisible());
        ASSERT_EQ(l->blocks[3]->getPosition(), gate2Top) << "gate 2 was never opened, so it is not closed either";
    }
    EXPECT_EQ(l->blocks[1]->getPosition(), gate1Top) << "gate 1 is closed again";
}

TEST_F(Levels5To12, Level10OpensTheWallWhenTheFlyingStarIsTouched) {
    stage10* l = start<stage10>(10);
    ASSERT_NE(l, nullptr);
    // The last cube shares the wall's tag; the lookup by tag must find the wall, added first.
    ASSERT_EQ(l->blocks[3]->getTag(), 3);
    EXPECT_EQ(l->getChildByTag(3), l->blocks[2].get());
    const Rect wall(808, f, 64, 240), lastCube(568, f, 64, 60);
    ASSERT_EQ(box(l->blocks[2]), wall);

    // Timed so that the jump over the last cube peaks as the bobbing star comes down to meet it.
    tapAt({10, 30, 154});
    ASSERT_TRUE(until([&] { return box(l->blocks[2]).minY() > f; }, 60)) << "the star was never touched";
    const Vec2 touchedAt = l->star->getPosition();
    EXPECT_NE(l->star->getRotation(), 0) << "it spins as it flies";
    step(70);
    EXPECT_GE(box(l->blocks[2]).minY(), f + 80) << "an 80-high passage under the wall";
    EXPECT_EQ(box(l->blocks[3]), lastCube) << "the cube with the same tag stays put";
    EXPECT_FALSE(l->star->isVisible()) << "the flight is over";
    EXPECT_GE(l->star->getPositionY(), touchedAt.y + 300 - 10);
    EXPECT_EQ(l->star->numberOfRunningActions(), 0) << "its spin and bobbing have stopped";
    ASSERT_TRUE(until([&] { return level()["resultShown"].get<bool>(); })) << "the hero runs under the wall";
    EXPECT_EQ(lives(), 6);
}
