// Frames drawn between the game's fixed steps: on a display of any rate the hero moves on screen
// by the same amount every frame, and whatever was put somewhere (back at the start after a
// death, a node just added) is drawn where it landed, never swept across the screen. The clock
// is a test clock: display frames at exact times, handed to the pacer the hosts use.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <optional>
#include <vector>

#include "common/FramePacer.h"
#include "common/GameState.h"
#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine_fixture.h"
#include "sim_fixture.h"

using hd::Director;
using hd::Vec2;

namespace {

// The hero's drawn x at each display frame of `hz` over `seconds` of level 1 run from its first
// tap (he runs on the flat for over a second before the first brick).
std::vector<float> heroXPerFrame(Simulator& sim, int hz, double seconds) {
    sim.startLevel(1);
    sim.jump();
    sim.frames(2);
    FramePacer pacer;
    pacer.setDisplayPeriod(1.0 / hz);
    std::vector<float> xs;
    for (int k = 0; k <= static_cast<int>(seconds * hz); ++k) {
        int steps = pacer.stepsFor(static_cast<double>(k) / hz);
        sim.frames(steps);
        std::optional<Vec2> p = heroDrawnAt(pacer.stepBlend());
        if (!p) return {};
        xs.push_back(p->x);
    }
    return xs;
}

class Motion : public SimTest {};

TEST_F(Motion, TheHeroAdvancesEvenlyEveryFrameAtEveryDisplayRate) {
    for (int hz : {60, 90, 120, 144, 75}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        newGame();
        std::vector<float> xs = heroXPerFrame(*sim, hz, 0.8);
        ASSERT_GT(xs.size(), 40u);
        const float expected = (xs.back() - xs.front()) / static_cast<float>(xs.size() - 1);
        ASSERT_GT(expected, 0.5f) << "the hero does not run";
        // At 90 Hz, drawing the last step only showed 1, 0, 1 new steps a frame.
        for (std::size_t i = 1; i < xs.size(); ++i)
            EXPECT_NEAR(xs[i] - xs[i - 1], expected, expected * 0.1f) << "frame " << i;
    }
}

TEST_F(Motion, TheHeroPutBackAfterADeathIsDrawnAtTheStartNotSweptBack) {
    sim->startLevel(1);
    sim->jump();
    // No more taps: he runs into the first obstacle and is put back at the start.
    float lastX = heroDrawnAt(1)->x;
    bool reset = false;
    for (int f = 0; f < 60 * 10 && !reset; ++f) {
        sim->frames(1);
        float x = heroDrawnAt(1)->x;
        reset = x < lastX - 50;
        if (!reset) lastX = x;
    }
    ASSERT_TRUE(reset) << "the hero never died";
    const float landed = heroDrawnAt(1)->x;
    for (float blend : {0.f, 0.25f, 0.5f, 0.75f})
        EXPECT_FLOAT_EQ(heroDrawnAt(blend)->x, landed) << "blend " << blend << ": swept back from " << lastX;
}

TEST_F(Motion, ANewSceneIsDrawnFromItsOwnNodesNeverFromTheOldOnes) {
    sim->startLevel(1);
    sim->jump();
    sim->frames(45);  // the hero of level 1 is on his way, short of the first brick
    const float oldX = heroDrawnAt(1)->x;
    sim->startLevel(2);
    sim->frames(1);
    const float x = heroDrawnAt(1)->x;
    ASSERT_GT(std::abs(oldX - x), 50.f);
    for (float blend : {0.f, 0.5f}) EXPECT_NEAR(heroDrawnAt(blend)->x, x, 1.f) << "blend " << blend;
}

class DrawnBetweenSteps : public EngineTest {};

// Plain nodes: motion is drawn in between, a teleport where it landed.
TEST_F(DrawnBetweenSteps, MotionIsInterpolatedAndTeleportsAreNot) {
    hd::Node* parent = hd::Node::create();
    scene_->addChild(parent);
    parent->setPosition(100, 0);
    hd::Node* mover = hd::Node::create();
    parent->addChild(mover);
    mover->runAction(hd::MoveBy::create(1, Vec2(60, 0)));  // a unit a step
    step(2);
    auto drawnX = [](hd::Node* n, float blend) { return n->drawnToWorldTransform(blend).apply({0, 0}).x; };
    const float now = drawnX(mover, 1);
    EXPECT_NEAR(drawnX(mover, 0), now - 1, 1e-3);
    EXPECT_NEAR(drawnX(mover, 0.5f), now - 0.5f, 1e-3);
    mover->stopAllActions();
    step(1);

    struct Case {
        const char* what;
        std::function<hd::Node*()> put;  // changes the tree in a step's place; the node to look at
    };
    const Case cases[] = {
        {"marked as put back", [&] {
             mover->setPosition(5, 0);
             mover->markTeleported();
             return mover;
         }},
        {"jumped farther than anything runs", [&] {
             mover->setPosition(mover->getPositionX() + 400, 0);
             return mover;
         }},
        {"its parent jumped", [&] {
             parent->setPosition(-500, 0);
             return mover;
         }},
        {"added just now", [&] {
             hd::Node* n = hd::Node::create();
             n->setPosition(300, 0);
             parent->addChild(n);
             return n;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        step(1);
        hd::Node* n = c.put();
        const float landed = drawnX(n, 1);
        for (float blend : {0.f, 0.5f}) EXPECT_NEAR(drawnX(n, blend), landed, 1e-3) << "blend " << blend;
    }
}

// The pacer's arithmetic: steps due and the blend at frames of a 90 Hz display, a stall, a
// restart.
TEST(FramePacerTest, StepsAndBlendFollowTheFrameTimes) {
    FramePacer p;
    EXPECT_EQ(p.stepsFor(10.0), 0);  // the first frame runs none
    const int due90[] = {0, 1, 1, 0, 1, 1};
    const float blend90[] = {2 / 3.f, 1 / 3.f, 0, 2 / 3.f, 1 / 3.f, 0};
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(p.stepsFor(10.0 + k / 90.0), due90[k - 1]) << "frame " << k;
        EXPECT_NEAR(p.stepBlend(), blend90[k - 1], 1e-4) << "frame " << k;
    }
    // A stall of a second runs the most steps a frame takes and drops the rest.
    EXPECT_EQ(p.stepsFor(10.0 + 6 / 90.0 + 1.004), FramePacer::kMaxStepsPerFrame);
    EXPECT_NEAR(p.stepBlend(), 0.24f, 1e-3);
    p.restart();
    EXPECT_EQ(p.stepsFor(50.0), 0);
    EXPECT_EQ(p.stepsFor(50.0 + 1 / 60.0), 1);
    // A wake-up a little late or early is put on the display's grid.
    FramePacer grid;
    grid.setDisplayPeriod(1 / 144.0);
    grid.stepsFor(0);
    grid.stepsFor(1 / 144.0 + 0.0004);
    EXPECT_NEAR(grid.stepBlend(), 60 / 144.0, 1e-6);
    grid.stepsFor(2 / 144.0 - 0.0004);
    EXPECT_NEAR(grid.stepBlend(), 120 / 144.0, 1e-6);
}

// A monotonic clock the system stepped back two hours: the frame at the step runs no step, the
// frames after it run on from there a step each (no burst, no freeze), and a frame whose clock
// went back while it was drawn waits for nothing instead of sleeping the two hours out.
TEST(FramePacerTest, AClockSteppingBackIsAStallNotAFreeze) {
    for (double period : {0.0, 1 / 60.0}) {
        SCOPED_TRACE(period > 0 ? "on a 60 Hz grid" : "no display period");
        FramePacer p;
        p.setDisplayPeriod(period);
        double t = 9000;
        p.stepsFor(t);
        for (int k = 1; k <= 3; ++k) EXPECT_EQ(p.stepsFor(t + k / 60.0), 1);
        t += 3 / 60.0 - 7200;
        EXPECT_EQ(p.stepsFor(t), 0);
        for (int k = 1; k <= 5; ++k) EXPECT_EQ(p.stepsFor(t + k / 60.0), 1) << "frame " << k << " after the step back";
    }
    const double step = FramePacer::kStep;
    EXPECT_NEAR(FramePacer::waitBeforeNextFrame(100, 100.004, step), step - 0.004, 1e-9);
    EXPECT_EQ(FramePacer::waitBeforeNextFrame(100, 100.5, step), 0) << "a late frame waits for nothing";
    EXPECT_EQ(FramePacer::waitBeforeNextFrame(7300, 100, step), 0) << "the clock went back while the frame was drawn";
}

}  // namespace
