// Per-frame updates and repeating timers, played through the real director.
#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace hd {
namespace {


// A node whose per-frame update runs a function.
class Ticker : public Node {
public:
    // A std::function with no target throws when called, so a Ticker whose test never sets
    // onUpdate must get past this check.
    void update(float dt) override {
        if (onUpdate) onUpdate(dt);
    }
    std::function<void(float)> onUpdate;
};

class SchedulerTest : public EngineTest {
protected:
    // The new node goes under whatever scene_ is at the moment of the call, so a test that swaps
    // scenes must do so first. The caller gets a plain pointer and never releases it.
    Ticker* addTicker() {
        auto* t = makeAutoreleased<Ticker>();
        scene_->addChild(t);
        return t;
    }
    // Signed, so that it compares directly with the expected frame lists and the int fields of the
    // cases.
    static long frame() { return static_cast<long>(Director::instance().frameCount()); }
};

TEST_F(SchedulerTest, TimerFirstFiresOneIntervalAfterItWasScheduledThenEveryInterval) {
    struct Case {
        const char* name;
        float interval, dt;
        // Frames stepped before scheduling or, with fromUpdate, the number of the frame whose
        // update does the scheduling.
        int scheduleAfterFrames;
        bool fromUpdate;  // scheduled from inside a per-frame update rather than between frames
        std::vector<long> callFrames;
    };
    // Two seconds at 1/60 are 120 frames. The later start adds its 7 frames to 0.5 s * 30 = 15,
    // giving 22. Scheduled during frame 10, a timer first fires at 130, so that frame's own time
    // does not count. A 1 s frame holds four intervals of 0.25 s and makes four calls.
    const std::vector<Case> cases = {
        {"bricks", 2, 1 / 60.f, 0, false, {120, 240, 360}},
        {"lizards", 5, 1 / 60.f, 0, false, {300, 600}},
        {"later start", 0.5f, 1 / 30.f, 7, false, {22, 37, 52}},
        {"from an update", 2, 1 / 60.f, 10, true, {130, 250}},
        {"long frames", 0.25f, 1.f, 0, false, {1, 1, 1, 1, 2, 2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case counts frames from zero, and the callbacks of the case before refer to locals
        // that no longer exist, so nothing of it may run on.
        Director::instance().reset();
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        Ticker* n = addTicker();
        std::vector<long> calls;
        auto start = [&] {
            // The callback is handed the interval, not the frame's length: in the long frames case
            // it gets 0.25 although dt is 1.
            n->schedule("tick", [&](float arg) {
                calls.push_back(frame());
                EXPECT_FLOAT_EQ(arg, c.interval);
            }, c.interval);
        };
        if (c.fromUpdate) {
            // The test is for equality, so start() runs in one frame only and the timer is not
            // scheduled again by later updates.
            n->onUpdate = [&](float) {
                if (frame() == c.scheduleAfterFrames) start();
            };
            n->scheduleUpdate();
        } else {
            step(c.scheduleAfterFrames, c.dt);
            start();
        }
        while (calls.size() < c.callFrames.size() && frame() < 1000) step(1, c.dt);
        // The loop above gives up at frame 1000, so a timer that never fires fails here instead of
        // hanging the test.
        EXPECT_EQ(calls, c.callFrames);
    }
}

TEST_F(SchedulerTest, SameTickCallbacksRunByTimeThenByTheOrderTheyWereScheduled) {
    // One second in order: b at 0.25, all four at 0.5, b at 0.75, all four at 1. At equal times a2
    // comes after c, although it shares its node with a, because it was scheduled last.
    const std::vector<std::string> want = {"b", "a", "b", "c", "a2", "b", "a", "b", "c", "a2"};
    // The longest step puts all ten calls in one frame, so they must be sorted by due time, not
    // run timer by timer.
    for (float dt : {1 / 60.f, 1 / 30.f, 0.1f, 0.5f, 1.f}) {
        SCOPED_TRACE(::testing::Message() << "dt " << dt);
        Director::instance().reset();
        scene_ = Scene::create();
        Director::instance().runWithScene(scene_);
        std::vector<std::string> calls;
        Ticker* a = addTicker();
        Ticker* b = addTicker();
        Ticker* c = addTicker();
        a->schedule("a", [&](float) { calls.push_back("a"); }, 0.5f);
        b->schedule("b", [&](float) { calls.push_back("b"); }, 0.25f);
        c->schedule("c", [&](float) { calls.push_back("c"); }, 0.5f);
        a->schedule("a2", [&](float) { calls.push_back("a2"); }, 0.5f);
        // Rounded, because 1 / dt in floats may land just under the whole number and a plain cast
        // would then lose a frame.
        step(static_cast<int>(std::lround(1.f / dt)), dt);
        EXPECT_EQ(calls, want);
    }
}

TEST_F(SchedulerTest, ActionsAdvanceBeforeTheUpdatesAndTimersOfTheSameFrame) {
    Ticker* n = addTicker();
    n->setPosition(0, 0);
    std::vector<std::string> order;
    n->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] { order.push_back("action"); })));
    // Scheduled before the update is, yet expected after it: the order comes from the kind of
    // callback, not from who registered first.
    n->schedule("timer", [&](float) { order.push_back("timer"); }, 0.5f);
    n->runAction(MoveBy::create(1, {60, 0}));
    std::vector<float> seenByUpdate;
    n->onUpdate = [&](float) {
        seenByUpdate.push_back(n->getPositionX());
        if (frame() == 30) order.push_back("update");
    };
    n->scheduleUpdate();
    step(30);
    EXPECT_EQ(order, (std::vector<std::string>{"action", "update", "timer"}));
    ASSERT_EQ(seenByUpdate.size(), 30u);
    // The move covers 60 units in 60 frames, so update number i, from zero, must see i + 1. Seeing
    // i would mean that actions ran after updates.
    for (std::size_t i = 0; i < seenByUpdate.size(); ++i)
        EXPECT_NEAR(seenByUpdate[i], float(i + 1), 1e-3) << "the update sees this frame's move";
}

TEST_F(SchedulerTest, UpdateAddingItsOwnStepOnTopOfAJumpDoesNotAccumulate) {
    // The survival run: the jump puts the hero back on its path each frame, then the game's own
    // step pushes him on by a little; the push must not pile up over the frames.
    Ticker* hero = addTicker();
    hero->setPosition(100, 200);
    hero->runAction(JumpBy::create(1, {200, 0}, 120, 1));
    hero->onUpdate = [&](float) { hero->setPosition(hero->getPositionX() + 5, hero->getPositionY()); };
    hero->scheduleUpdate();
    for (int i = 1; i <= 59; ++i) {
        step();
        // At frame 30 this is 100 + 100 + 5 = 205. Had the pushes piled up, it would be 350.
        ASSERT_NEAR(hero->getPositionX(), 100 + 200 * (i / 60.f) + 5, 1e-2) << "frame " << i;
    }
    step();
    EXPECT_NEAR(hero->getPositionX(), 305, 1e-3);
    step(10);
    // The jump ended at 305 and no longer sets the position, so ten pushes of 5 now stay.
    EXPECT_NEAR(hero->getPositionX(), 355, 1e-3) << "after the landing the game's steps add up";
}

TEST_F(SchedulerTest, PausedTargetFreezesItsActionsTimersAndUpdatesAndResumesWhereItWas) {
    Ticker* n = addTicker();
    n->setPosition(0, 0);
    int updates = 0;
    std::vector<long> timerFrames;
    n->onUpdate = [&](float) { ++updates; };
    n->scheduleUpdate();
    n->schedule("t", [&](float) { timerFrames.push_back(frame()); }, 0.5f);
    n->runAction(MoveBy::create(1, {60, 0}));
    Ticker* other = addTicker();
    int otherUpdates = 0;
    other->onUpdate = [&](float) { ++otherUpdates; };
    other->scheduleUpdate();

    step(15);
    n->pauseSchedulerAndActions();
    step(60);
    EXPECT_NEAR(n->getPositionX(), 15, 1e-3);
    EXPECT_EQ(updates, 15);
    // Half a second is 30 frames and just 15 ran before the pause. A timer that kept counting
    // would have fired at frame 30.
    EXPECT_TRUE(timerFrames.empty());
    EXPECT_EQ(otherUpdates, 75) << "pausing one target leaves the others running";

    n->resumeSchedulerAndActions();
    step(15);
    // 15 frames before the pause, 60 paused and 15 after make frame 90, with 30 of them counted.
    EXPECT_EQ(timerFrames, std::vector<long>{90}) << "the paused time does not count towards the interval";
    EXPECT_NEAR(n->getPositionX(), 30, 1e-3);
    step(30);
    EXPECT_NEAR(n->getPositionX(), 60, 1e-3);
    EXPECT_EQ(updates, 60);
}

TEST_F(SchedulerTest, UnschedulingFromInsideACallbackTakesEffectAtOnce) {
    // Node a has a timer "a" (0.5 s) and, scheduled after it, b has a timer "b" (0.5 s) and a
    // per-frame update. a's timer does something to them; one long step of 1 s would otherwise
    // call each timer twice.
    struct World {
        Ticker* a;
        Ticker* b;
    };
    struct Case {
        const char* name;
        std::function<void(World&)> whatADoes;
        int aCalls, bCalls, bUpdates;  // over one 1 s step, then one frame
        // False when the action has taken b out of the tree itself, so the clean-up below must not
        // touch b.
        bool bLeftAlone;
    };
    // With nothing done, the long step calls each timer at 0.5 and 1 s and b's update once, and
    // the short frame adds one update. Updates run before timers, so removing b or its update from
    // a's timer still leaves the one update of the long frame.
    const std::vector<Case> cases = {
        {"nothing", [](World&) {}, 2, 2, 2, true},
        {"unschedules itself", [](World& w) { w.a->unschedule("a"); }, 1, 2, 2, true},
        {"unschedules the next timer of the same tick", [](World& w) { w.b->unschedule("b"); }, 2, 0, 2, true},
        {"removes the other node", [](World& w) { w.b->removeFromParent(true); }, 2, 0, 1, false},
        {"unschedules the other's update", [](World& w) { w.b->unscheduleUpdate(); }, 2, 2, 1, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        int aCalls = 0, bCalls = 0, bUpdates = 0;
        World w{addTicker(), addTicker()};
        w.a->schedule("a", [&](float) {
            ++aCalls;
            c.whatADoes(w);
        }, 0.5f);
        w.b->schedule("b", [&](float) { ++bCalls; }, 0.5f);
        w.b->onUpdate = [&](float) { ++bUpdates; };
        w.b->scheduleUpdate();
        step(1, 1.f);
        step();
        EXPECT_EQ(aCalls, c.aCalls);
        EXPECT_EQ(bCalls, c.bCalls);
        EXPECT_EQ(bUpdates, c.bUpdates);
        // The director is not reset between cases, so a node left in the scene would go on calling
        // lambdas that refer to this case's dead counters.
        w.a->removeFromParent(true);
        if (c.bLeftAlone) w.b->removeFromParent(true);
    }
}

}  // namespace
}  // namespace hd
