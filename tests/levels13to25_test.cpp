// Levels 13 to 25 played through the simulator: the layouts that swap at each death, the grape
// that opens a wall for good, the block that creeps along the course and the hero's lamp.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "level_play.h"
#include "stages/stage13.h"
#include "stages/stage20.h"
#include "stages/stage24.h"

using namespace hd;
using nlohmann::json;

namespace {

constexpr float f = 106;  // the ground line

class Levels13To25 : public LevelPlayTest {};

}  // namespace

TEST_F(Levels13To25, Level13SwapsLowAndHighBricksAtEveryDeath) {
    stage13* l = start<stage13>(13);
    ASSERT_NE(l, nullptr);
    ASSERT_EQ(l->blocks.size(), 5u);
    const float low = f, high = f + 70;
    const float startLayout[5] = {low, high, low, high, low};
    const float swapped[5] = {high, low, high, low, high};
    auto expectLayout = [&](const float (&want)[5], const char* what) {
        for (std::size_t k = 0; k < 5; ++k)
            EXPECT_FLOAT_EQ(l->blocks[k]->boundingBox().minY(), want[k]) << what << ", block " << k;
    };
    expectLayout(startLayout, "at the start");

    // Each unjumped run dies on the first low brick, so three deaths need no aiming.
    for (int death = 1; death <= 3; ++death) {
        SCOPED_TRACE("death " + std::to_string(death));
        dieOnce();
        if (death % 2 == 1)
            expectLayout(swapped, "0, 2, 4 raised and 1, 3 lowered");
        else
            expectLayout(startLayout, "the start again");
    }
    EXPECT_EQ(lives(), 5);
}

// The grape sets off from the wall's foot on the big mouse's back: it must pass in front of the
// wall, not behind it, or the player cannot see what to catch.
TEST_F(Levels13To25, Level20GrapeIsDrawnInFrontOfTheWall) {
    stage20* l = start<stage20>(20);
    ASSERT_NE(l, nullptr);
    tapAt({40});
    step(4);
    ASSERT_GT(l->grape->getPositionX(), 880 - 16) << "the grape is beside the wall";
    const auto& drawn = l->getChildren();  // kept in drawing order
    auto at = [&](const Node* n) { return std::find(drawn.begin(), drawn.end(), n) - drawn.begin(); };
    EXPECT_GT(at(l->grape), at(l->blocks[0].get()));
}

TEST_F(Levels13To25, Level20GrapeKeepsTheWallOpenAndRidesOnlyUntilTaken) {
    struct Case {
        bool takeGrape;
        const char* what;
    };
    for (const Case& c : {Case{true, "grape taken"}, Case{false, "grape missed"}}) {
        SCOPED_TRACE(c.what);
        stage20* l = start<stage20>(20);
        ASSERT_NE(l, nullptr);
        Node* wall = l->blocks[0].get();
        ASSERT_EQ(wall->getPosition(), Vec2(900, f + 60));
        EXPECT_EQ(l->bigMouse->getPosition(), Vec2(1000, f + 32)) << "it waits off screen for the tap";

        tapAt({40});  // the winning run's start; the big mouse sets off with the grape on its back
        EXPECT_EQ(l->grape->getPosition(), Vec2(900, f + 20));
        step(1);
        EXPECT_LT(l->bigMouse->getPositionX(), 900);
        if (c.takeGrape) {
            tapAt({135});  // the winning run's second jump meets the grape
            ASSERT_TRUE(until([&] { return !l->grape->isVisible(); }, 60)) << "the jump takes the grape";
            step(31);
            EXPECT_EQ(wall->getPosition(), Vec2(900, f + 200)) << "lifted clear to run under";
        }
        // No more jumps: the dark brick at 660, or a mouse, ends the run.
        awaitDeathAndRevival(5);
        EXPECT_EQ(wall->getPosition(), Vec2(900, c.takeGrape ? f + 200 : f + 60)) << "a death changes nothing";
        EXPECT_EQ(l->grape->isVisible(), !c.takeGrape);

        const Vec2 grapeBefore = l->grape->getPosition();
        sim->jump();
        EXPECT_EQ(l->bigMouse->getPosition(), Vec2(900, f)) << "the big mouse is launched again";
        EXPECT_EQ(l->bigMouse->numberOfRunningActions(), 1);
        if (c.takeGrape) {
            EXPECT_EQ(l->grape->numberOfRunningActions(), 0) << "a taken grape is not launched";
            EXPECT_EQ(l->grape->getPosition(), grapeBefore);
        } else {
            EXPECT_EQ(l->grape->getPosition(), Vec2(900, f + 20)) << "an untaken grape rides again";
            EXPECT_EQ(l->grape->numberOfRunningActions(), 1);
        }
        step(60);
        EXPECT_EQ(wall->getPosition(), Vec2(900, c.takeGrape ? f + 200 : f + 60));
    }
}

TEST_F(Levels13To25, Level24ThirdMovingBlockCreepsFortyRightEverySixSeconds) {
    stage24* l = start<stage24>(24);
    ASSERT_NE(l, nullptr);
    Node* creeper = l->blocks[4].get();
    ASSERT_EQ(creeper->getPosition(), Vec2(680, f + 16));
    // The hero stands at the start all along: nothing reaches him there.
    for (int n = 1; n <= 4; ++n) {
        SCOPED_TRACE("cycle " + std::to_string(n));
        step(180);
        EXPECT_NEAR(creeper->getPositionX(), 680 + 40 * (n - 1) + 160, 0.01) << "out by 160 after 3 s";
        step(180);
        EXPECT_NEAR(creeper->getPositionX(), 680 + 40 * n, 0.01) << "back by only 120";
        EXPECT_EQ(creeper->getPositionY(), f + 16);
    }
    EXPECT_EQ(lives(), 6);
}

TEST_F(Levels13To25, LampLightsAtTheFirstTapAndGoesOutAfterADeathOnlyInSeventeenAndEighteen) {
    struct Case {
        int level;
        bool outAfterDeath;
    };
    const Case cases[] = {{14, false}, {15, false}, {16, false}, {17, true}, {18, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        CoreLevel* l = start(c.level);
        ASSERT_NE(l, nullptr);
        Sprite* lamp = l->hero->light();
        step(30);
        EXPECT_EQ(lamp->getOpacity(), 0) << "dark before the first tap";

        sim->jump();
        step(31);
        EXPECT_EQ(lamp->getOpacity(), 255) << "faded in over 0.5 s";

        // Runs into the first obstacle on the ground, so the stop does not put the lamp out.
        const int before = lives();
        ASSERT_TRUE(until([&] { return lives() < before; }));
        EXPECT_EQ(lamp->getOpacity(), 255) << "still lit when the hero dies";
        step(114);
        EXPECT_EQ(lamp->getOpacity(), 255) << "still lit just before the level revives";
        ASSERT_TRUE(until([&] { return !busy(); }, 12));
        EXPECT_EQ(lamp->getOpacity(), c.outAfterDeath ? 0 : 255);

        sim->jump();
        step(31);
        EXPECT_EQ(lamp->getOpacity(), 255) << "lit again at the next run's first tap";
    }
}
