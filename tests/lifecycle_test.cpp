// The host's lifecycle through the simulator: background, foreground, a re-created surface.
#include <gtest/gtest.h>

#include "app/GameSound.h"
#include "engine/scene/Director.h"
#include "tools/sim/Simulator.h"

using nlohmann::json;

// Each state is a snapshot, so before, away and back can be compared after the simulator has moved
// on.
TEST(Lifecycle, BackgroundFreezesTheLevelAndPausesTheMusicForegroundGoesOnWhereItStood) {
    Simulator sim;
    json home = sim.state();
    EXPECT_EQ(home["scene"], "HomeScene");
    EXPECT_EQ(home["music"]["track"], "home.mp3") << "the first home menu switches sound on";
    EXPECT_TRUE(home["music"]["playing"].get<bool>());

    sim.startLevel(1);
    sim.jump();
    sim.frames(20);
    json before = sim.state();
    sim.execute("background");
    sim.frames(120);
    json away = sim.state();
    EXPECT_EQ(away["frame"], before["frame"]) << "no frames while in the background";
    EXPECT_EQ(away["hero"]["x"], before["hero"]["x"]);
    EXPECT_TRUE(away["music"]["paused"].get<bool>());
    sim.execute("foreground");
    sim.frames(1);
    json back = sim.state();
    EXPECT_FALSE(back["music"]["paused"].get<bool>());
    EXPECT_TRUE(back["music"]["playing"].get<bool>());
    // One frame at 200 units a second adds 200 / 60, about 3.33. Had the 120 frames asked for in
    // the background been caught up, the hero would be about 400 units further on.
    EXPECT_NEAR(back["hero"]["x"].get<double>(), before["hero"]["x"].get<double>() + 200.0 / 60, 0.01);
}

TEST(Lifecycle, MusicSwitchedOffIsStoppedSoComingBackPlaysNothing) {
    Simulator sim;
    GameSound::sharedGameSound()->setMusicEnable(false);
    sim.execute("background");
    sim.execute("foreground");
    sim.frames(1);
    json s = sim.state();
    EXPECT_FALSE(s["music"]["playing"].get<bool>());
    // The empty track is what keeps the music silent: coming to the foreground finds nothing to
    // resume.
    EXPECT_EQ(s["music"]["track"], "");
}

TEST(Lifecycle, ARecreatedSurfaceKeepsTheRunningScene) {
    Simulator sim;
    sim.startLevel(2);
    sim.jump();
    sim.frames(30);
    json before = sim.state();
    int told = 0;
    // The observer is keyed by the address of told and its lambda refers to that local, so it has
    // to be removed before the test returns.
    hd::Director::instance().addObserver(&told, "event_come_to_foreground", [&] { ++told; });
    // rfind with position 0 can match only at the start, so a result of 0 means the answer begins
    // with "ok".
    EXPECT_EQ(sim.execute("surface 1280 720").rfind("ok", 0), 0u);
    EXPECT_EQ(told, 1) << "the game is told that its surface came back";
    hd::Director::instance().removeObserver(&told);
    sim.frames(1);
    json after = sim.state();
    EXPECT_EQ(after["scene"], "GameScene");
    EXPECT_EQ(after["level"]["number"], 2);
    // Exactly one more: the surface command itself runs no frame.
    EXPECT_EQ(after["frame"].get<int>(), before["frame"].get<int>() + 1);
    EXPECT_GT(after["hero"]["x"].get<double>(), before["hero"]["x"].get<double>());
}

TEST(Lifecycle, SimulatorCommandsReportBadInputPlainly) {
    Simulator sim;
    EXPECT_EQ(sim.execute("fly 3").rfind("error: unknown command 'fly'", 0), 0u);
    EXPECT_EQ(sim.execute("tap 10").rfind("error:", 0), 0u);
    EXPECT_EQ(sim.execute("scene menu").rfind("error:", 0), 0u);
    // The count reaches 2 from a new simulator, so the three rejected commands ran no frames.
    EXPECT_EQ(sim.execute("frames 2"), "ok frame=2");
}
