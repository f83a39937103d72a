// The keyboard's way through the menus (the simulator's `key` and `jump`, as the desktop and the
// page send the arrows, Tab, Enter and Space): a ring the first key shows on the button a
// player most likely wants, moved to the nearest button in an arrow's direction, pressed by
// Enter, gone at a touch, never shown in a run.
#include <gtest/gtest.h>

#include <string>

#include "sim_fixture.h"

using nlohmann::json;

namespace {

class MenuKeys : public SimTest {
protected:
    void key(const std::string& name) { ASSERT_EQ(sim->execute("key " + name).rfind("ok", 0), 0u) << name; }
    void space() { ASSERT_EQ(sim->execute("jump").rfind("ok", 0), 0u); }
};

TEST_F(MenuKeys, FromTheHomeMenuToAPassedLevelAndBackWithKeysOnly) {
    sim->frames(30);
    key("enter");
    EXPECT_EQ(ringOn(), "home-button-play.png") << "the first key shows the ring and presses nothing";
    EXPECT_EQ(scene(), "HomeScene");
    key("enter");
    waitForScene("SelectLevelScene");
    sim->frames(30);
    EXPECT_EQ(ringOn(), "img-map-block.png") << "the ring follows to the newest level opened";
    key("enter");
    waitForScene("GameScene");
    EXPECT_EQ(st()["level"]["number"], 1);
    // Level 1's stored pass, by Space alone: the first press starts the run, the rest jump.
    space();
    sim->frames(46);
    space();
    sim->frames(143);
    space();
    EXPECT_EQ(ringOn(), "(none)") << "no ring while the keys jump";
    sim->frames(600);
    ASSERT_TRUE(st()["level"]["resultShown"]) << st().dump();
    ASSERT_GT(st()["level"]["starCount"], 0);
    key("enter");
    EXPECT_EQ(ringOn(), "img-nextLevel.png");
    for (int i = 0; i < 3 && ringOn() != "img-list.png"; ++i) key("left");
    ASSERT_EQ(ringOn(), "img-list.png");
    key("enter");
    waitForScene("SelectLevelScene");
    sim->frames(30);
    EXPECT_NEAR(st()["focus"]["at"][0].get<double>(), 280, 1) << "level 2, opened by the pass, has the ring";
    ASSERT_EQ(sim->execute("back").rfind("ok", 0), 0u);
    waitForScene("HomeScene");
}

TEST_F(MenuKeys, ArrowsGoToTheNearestButtonTheyPointAtAndTabGoesInReadingOrder) {
    struct Case {
        const char* name;
        const char* keys;  // after the first key, which shows the ring on Play
        const char* ringOn;
    };
    const Case cases[] = {
        {"up from Play", "up", "button-sur.png"},
        {"down from Play: nothing below", "down", "home-button-play.png"},
        {"left from Play: nothing there", "left", "home-button-play.png"},
        {"up then down comes back", "up down", "home-button-play.png"},
        {"up twice reaches the switches", "up up", "button-sound.png"},
        {"then right", "up up right", "button-music.png"},
        {"tab from the last button wraps to the first", "tab", "button-sound.png"},
        {"shift-tab goes back", "shift-tab", "button-sur.png"},
        {"tab round the whole screen", "tab tab tab tab", "home-button-play.png"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        newGame();
        sim->frames(30);
        key("enter");
        ASSERT_EQ(ringOn(), "home-button-play.png");
        std::string keys = c.keys;
        for (std::size_t at = 0; at < keys.size();) {
            std::size_t space = std::min(keys.find(' ', at), keys.size());
            key(keys.substr(at, space - at));
            at = space + 1;
        }
        EXPECT_EQ(ringOn(), c.ringOn);
    }
}

TEST_F(MenuKeys, OnAWideScreenTheButtonsMovedToItsCornersAreReached) {
    ASSERT_EQ(sim->execute("surface 844 390").rfind("ok", 0), 0u);
    sim->frames(30);
    key("enter");
    key("up");
    key("up");
    ASSERT_EQ(ringOn(), "button-sound.png");
    EXPECT_GT(st()["focus"]["at"][0].get<double>(), 960) << "the switch stands past the design screen's edge";
    key("right");
    EXPECT_EQ(ringOn(), "button-music.png");
}

TEST_F(MenuKeys, LockedLevelsAreSkippedAndTheLastOnARowLeadsToTheNextPageButton) {
    ASSERT_EQ(sim->execute("scene select").rfind("ok", 0), 0u);
    sim->frames(30);
    key("enter");
    ASSERT_EQ(ringOn(), "img-map-block.png");
    key("right");  // levels 2 to 4 are locked on a new store
    EXPECT_EQ(ringOn(), "level_btnnext.png");
    key("enter");
    sim->frames(60);
    EXPECT_EQ(st()["select"]["page"], 2) << st()["select"].dump();
}

TEST_F(MenuKeys, ATouchHidesTheRingAndTheNextKeyShowsItWhereItWas) {
    sim->frames(30);
    key("enter");
    key("up");
    ASSERT_EQ(ringOn(), "button-sur.png");
    ASSERT_EQ(sim->execute("press 480 600").rfind("ok", 0), 0u);  // on the sky, no button
    sim->frames(1);
    ASSERT_EQ(sim->execute("release 480 600").rfind("ok", 0), 0u);
    sim->frames(1);
    EXPECT_EQ(ringOn(), "(none)");
    key("down");
    EXPECT_EQ(ringOn(), "button-sur.png") << "the first key after a touch only shows the ring";
}

}  // namespace
