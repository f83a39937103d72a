// Levels 26 to 37 played through the simulator: turning bars that kill where they are drawn, the
// wall of level 27, the lives of level 26 and the mice that kill on contact.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/render/Sprite.h"
#include "level_play.h"
#include "stages/CourseParts.h"

using namespace hd;
using nlohmann::json;

namespace {

class Levels26to37 : public LevelPlayTest {};

// ---- turning bars ----

TEST_F(Levels26to37, ABarKillsAStandingHeroOnlyOnceItHasTurnedOntoHim) {
    // A vertical bar to the right of the waiting hero, pivot at his height: its top half swings
    // down onto him during the first quarter turn.
    CoreLevel* course = startCourse([](FixtureCourse& c) {
        Vec2 h = c.hero->position();
        CourseParts::rotatingBar(c, Vec2(h.x + 96, h.y), 1);
    });
    ASSERT_TRUE(course);
    step(40);  // turned 60 degrees: the top block is still above his head
    EXPECT_FALSE(busy()) << "nothing touched him yet";
    ASSERT_TRUE(until([&] { return busy(); }, 20)) << "the bar lies across him after a quarter turn";
    EXPECT_NEAR(course->blocks[0]->getRotation(), -90 * frame / 60.0, 1.5) << "turning counter-clockwise";
}

TEST_F(Levels26to37, ABarNoLongerKillsWhereItStartedOnceItHasTurnedAway) {
    // The bar's lowest block starts in the hero's path at x 200; by the time he gets there the
    // bar lies flat above his head.
    Rect lowestAtStart;
    CoreLevel* course = startCourse([&](FixtureCourse& c) {
        const float runningY = c.floorY + 5 + c.hero->heroSize().height / 2;
        CourseParts::rotatingBar(c, Vec2(200, runningY + 112), 1);
        lowestAtStart = c.blocks[6]->boundingBox();
    });
    ASSERT_TRUE(course);
    sim->jump();
    ASSERT_TRUE(until([&] { return course->hero->position().x >= 200 || busy(); }, 120));
    EXPECT_TRUE(course->hero->hitBox()->boundingBox().intersects(lowestAtStart))
        << "he runs through the block's first place";
    ASSERT_TRUE(until([&] { return course->hero->position().x >= 340 || busy(); }, 120));
    EXPECT_FALSE(busy()) << "the turned bar still killed him";
    EXPECT_EQ(lives(), 5);
}

TEST_F(Levels26to37, TheCrossOfLevel34TurnsAsOne) {
    CoreLevel* l = start(34);
    ASSERT_EQ(l->blocks.size(), 17u);  // brick, fourteen of the cross, trap, ledge
    step(30);
    Vec2 pivot(200, l->floorY + 112);
    // Block 1 is the bar's top, block 8 the cross-piece's right end: after 45 degrees
    // counter-clockwise they sit at 135 and 45 degrees on the dial, 96 from the pivot.
    auto centre = [](Node* b) {
        Rect r = b->boundingBox();
        return Vec2((r.minX() + r.maxX()) / 2, (r.minY() + r.maxY()) / 2);
    };
    Vec2 top = centre(l->blocks[1].get()), right = centre(l->blocks[8].get());
    EXPECT_NEAR(top.x, pivot.x - 96 * 0.7071f, 1.5);
    EXPECT_NEAR(top.y, pivot.y + 96 * 0.7071f, 1.5);
    EXPECT_NEAR(right.x, pivot.x + 96 * 0.7071f, 1.5);
    EXPECT_NEAR(right.y, pivot.y + 96 * 0.7071f, 1.5);
}

// ---- level 27 ----

TEST_F(Levels26to37, Level27TheStarSinksTheWallForGood) {
    CoreLevel* l = start(27);
    Node* wall = l->blocks[2].get();
    Node* star = l->stars[0].get();
    const float standing = l->floorY + 64;
    // A late start: the star is met on its way back, ahead of the tumbling block, which
    // then kills the hero.
    tapAt({300, 335});
    step(120);
    EXPECT_TRUE(star->isVisible());
    EXPECT_FLOAT_EQ(wall->getPositionY(), standing) << "the wall stands until the star is taken";
    tapAt({456});
    ASSERT_TRUE(until([&] { return !star->isVisible(); }, 60));
    step(61);
    EXPECT_FLOAT_EQ(wall->getPositionY(), standing - 200) << "sunk below the ground in a second";

    ASSERT_TRUE(until([&] { return lives() == 4; }, 120)) << "the tumbling block catches him";
    ASSERT_TRUE(until([&] { return !busy(); }, 150));
    EXPECT_FALSE(star->isVisible()) << "a death does not bring the star back";
    EXPECT_FLOAT_EQ(wall->getPositionY(), standing - 200) << "nor the wall";
    sim->jump();
    step(30);
    EXPECT_EQ(level()["state"], 1);
    EXPECT_FALSE(star->isVisible()) << "nor does the next run";
    EXPECT_FLOAT_EQ(wall->getPositionY(), standing - 200);
}

// ---- lives and mice ----

TEST_F(Levels26to37, Level26HasSixLives) {
    start(26);
    EXPECT_EQ(lives(), 6);
    EXPECT_EQ(level()["lifeCount"], 6);
    for (int death = 1; death <= 5; ++death) {
        SCOPED_TRACE("death " + std::to_string(death));
        sim->jump();
        ASSERT_TRUE(until([&] { return lives() == 6 - death; })) << "a run with no jump dies";
        ASSERT_TRUE(until([&] { return !busy(); }));
        EXPECT_EQ(level()["state"], 1) << "still playing";
    }
    step(30);  // a start at once would slip through the tumbling blocks
    sim->jump();
    ASSERT_TRUE(until([&] { return lives() == 0; }));
    EXPECT_EQ(level()["state"], 3) << "the sixth death ends the level";
}

TEST_F(Levels26to37, MiceKillOnContact) {
    struct Case {
        int level;
        std::vector<int> taps;  // a start and the jumps that bring the hero to the mouse
    };
    const Case cases[] = {
        {31, {0}},
        {35, {94, 107}},  // over the brick at 150, then into the mouse
    };
    for (const Case& c : cases) {
        SCOPED_TRACE("level " + std::to_string(c.level));
        newGame();
        CoreLevel* l = start(c.level);
        ASSERT_EQ(l->objects.size(), 1u);
        Node* mouse = l->objects[0].get();
        tapAt(c.taps);
        Rect box;
        ASSERT_TRUE(until([&] {
            if (busy()) return true;
            box = l->hero->hitBox()->boundingBox();  // the box the next step tests
            return false;
        }));
        EXPECT_EQ(lives(), 4);
        // The mouse moves up to 1.5 a frame.
        Rect near(box.minX() - 2, box.minY() - 2, box.size.width + 4, box.size.height + 4);
        EXPECT_TRUE(near.contains(mouse->getPosition()))
            << "the mouse at " << mouse->getPositionX() << " was not where he died, x " << box.origin.x;
        for (auto& b : l->blocks) EXPECT_FALSE(b->boundingBox().intersects(box)) << "a block killed him";
    }
}

}  // namespace
