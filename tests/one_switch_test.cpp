// One-switch play (the simulator's `one-switch on`, `switch down` and `switch up`): one key
// does everything. In a run it jumps; elsewhere a short press moves the ring on and a press
// held 0.6 s presses the button under it.
#include <gtest/gtest.h>

#include <string>

#include "sim_fixture.h"

using nlohmann::json;

namespace {

class OneSwitch : public SimTest {
protected:
    void SetUp() override {
        SimTest::SetUp();
        say("one-switch on");
    }
    void say(const std::string& command) { ASSERT_EQ(sim->execute(command).rfind("ok", 0), 0u) << command; }
    void hold(int frames) {
        say("switch down");
        sim->frames(frames);
        say("switch up");
        sim->frames(1);
    }
    void tapSwitch() { hold(3); }
    void longPress() { hold(45); }  // 0.75 s
    // Short presses until the ring is on `image`; false if a whole round of the screen did not
    // reach it.
    bool scanTo(const std::string& image) {
        for (int i = 0; i < 12 && ringOn() != image; ++i) tapSwitch();
        return ringOn() == image;
    }
};

TEST_F(OneSwitch, FromTheHomeMenuToAPassedLevelAndBackWithTheSwitchAlone) {
    sim->frames(30);
    tapSwitch();
    EXPECT_EQ(ringOn(), "home-button-play.png");
    longPress();
    waitForScene("SelectLevelScene");
    sim->frames(30);
    EXPECT_EQ(ringOn(), "img-map-block.png");
    longPress();
    waitForScene("GameScene");
    // Level 1's stored pass: the first press starts the run, the next two jump.
    say("switch down");
    say("switch up");
    sim->frames(46);
    say("switch down");
    sim->frames(20);  // held through the jump: still one jump
    say("switch up");
    sim->frames(123);
    say("switch down");
    say("switch up");
    sim->frames(600);
    ASSERT_TRUE(st()["level"]["resultShown"]) << st().dump();
    ASSERT_GT(st()["level"]["starCount"], 0);
    ASSERT_TRUE(scanTo("img-list.png"));
    longPress();
    waitForScene("SelectLevelScene");
    sim->frames(30);
    ASSERT_TRUE(scanTo("button-home.png"));
    longPress();
    waitForScene("HomeScene");
}

TEST_F(OneSwitch, AShortPressOnlyMovesAndAHeldOnePressesOnceWhileStillHeld) {
    sim->frames(30);
    tapSwitch();
    const std::string first = ringOn();
    hold(30);  // half a second: still short
    EXPECT_EQ(scene(), "HomeScene");
    EXPECT_NE(ringOn(), first) << "a press under 0.6 s moves the ring on";
    ASSERT_TRUE(scanTo("home-button-play.png"));
    clearHeard();
    say("switch down");
    sim->frames(40);
    EXPECT_EQ(timesHeard("button.mp3"), 1) << "pressed at 0.6 s, before the release";
    sim->frames(60);
    say("switch up");
    sim->frames(5);
    EXPECT_EQ(timesHeard("button.mp3"), 1) << "a long hold presses once";
    waitForScene("SelectLevelScene");
}

TEST_F(OneSwitch, OffTheSwitchIsSpaceAsBefore) {
    say("one-switch off");
    sim->frames(30);
    hold(45);
    EXPECT_EQ(ringOn(), "home-button-play.png") << "Space's first press shows the ring";
    hold(3);
    waitForScene("SelectLevelScene");
}

}  // namespace
