// Timed actions played through the real director: a scene runs, nodes sit in it, and the game
// advances one fixed step at a time.
#include <gtest/gtest.h>

#include "tests/engine_fixture.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Node.h"

namespace hd {
namespace {


// A node that says when it is destroyed.
class Probe : public Node {
public:
    // The flag is optional; when one is given it must outlive the node, because the destructor
    // writes through it.
    explicit Probe(bool* destroyed = nullptr) : destroyed_(destroyed) {}
    ~Probe() override {
        // Writing to a bool outside the object lets a test ask about the node's end without
        // touching the node itself.
        if (destroyed_) *destroyed_ = true;
    }

private:
    // Not owned; null means nobody is told.
    bool* destroyed_;
};

class ActionsTest : public EngineTest {
protected:
    // The returned pointer is only borrowed: the scene the node is added to keeps it alive, so it
    // stays usable until the test takes the node out of its parent.
    Node* addNode(Vec2 at = {100, 100}) {
        Node* n = Node::create();
        n->setPosition(at);
        scene_->addChild(n);
        return n;
    }
};

// ---- the step contract ----

TEST_F(ActionsTest, IntervalStepFinishesOnTheStepThatCrossesTheDurationAndReturnsTheRest) {
    struct Case {
        float duration, dt;
        int stepsToFinish;
        float leftover;  // returned by the finishing step
    };
    // In the 0.3 s row three steps reach 0.9 s, so the fourth crosses 1 s and hands back 1.2 - 1 =
    // 0.2 s. The 2 s row overshoots in its first step and hands back a full second.
    const Case cases[] = {
        {1.f, 1 / 60.f, 60, 0.f},  // rounding of 60 x 1/60 must not need a 61st step
        {1.f, 1 / 30.f, 30, 0.f},
        {0.3f, 0.1f, 3, 0.f},  // here the three steps add up to a hair less than the duration
        {1.f, 0.3f, 4, 0.2f},
        {1.f, 2.f, 1, 1.f},
        {0.f, kFrame, 1, kFrame},  // no duration: runs at once and uses none of the step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "duration " << c.duration << ", dt " << c.dt);
        Node* n = addNode({0, 0});
        MoveBy* move = MoveBy::create(c.duration, {100, 0});
        // This action is stepped by hand and never given to a node, so the test holds its own
        // reference to it for the length of the loop.
        RefPtr<MoveBy> keep(move);
        move->startWithTarget(n);
        float left = 0;
        int steps = 0;
        // The cap turns an action that never finishes into a failed step count instead of a
        // hanging test. The zero-length row relies on a freshly started action not being done yet,
        // since it expects one step.
        while (!move->isDone() && steps < 1000) {
            left = move->step(c.dt);
            ++steps;
            // A step that does not finish the action has used all of its time, so it must return
            // nothing. Only the finishing step may hand time on, and `left` still holds that value
            // after the loop.
            if (!move->isDone()) {
                EXPECT_EQ(left, 0.f);
            }
        }
        EXPECT_EQ(steps, c.stepsToFinish);
        EXPECT_NEAR(left, c.leftover, 1e-5);
        EXPECT_EQ(n->getPosition(), Vec2(100, 0)) << "the last step writes the end point exactly";
        move->stop();
    }
}

// ---- each action writes from its own start values ----

TEST_F(ActionsTest, ActionsInterpolateFromTheValueFoundAtTheirStart) {
    // Each row sets a start value, builds its action when its turn comes and reduces the result to
    // one number, so a single loop can check moves, turns, scales and fades alike.
    struct Case {
        const char* name;
        std::function<void(Node*)> prepare;
        std::function<FiniteTimeAction*()> make;
        std::function<float(Node*)> read;
        float atHalf, atEnd;
    };
    // MoveTo is read as x + y to cover both axes in one number: halfway from (100, 100) to (300,
    // 0) is (200, 50), so 250. ScaleBy multiplies the value it finds: 1.5 by 2 ends at 3 and
    // passes 2.25 halfway. FadeIn is halfway at 127.5, and as opacity is read as a whole number
    // the row expects 128.
    const std::vector<Case> cases = {
        {"MoveTo", [](Node* n) { n->setPosition(100, 100); }, [] { return MoveTo::create(1, {300, 0}); },
         [](Node* n) { return n->getPositionX() + n->getPositionY(); }, 200 + 50, 300},
        {"MoveBy", [](Node* n) { n->setPosition(100, 100); }, [] { return MoveBy::create(1, {0, -40}); },
         [](Node* n) { return n->getPositionY(); }, 80, 60},
        {"RotateBy", [](Node* n) { n->setRotation(30); }, [] { return RotateBy::create(1, 90); },
         [](Node* n) { return n->getRotation(); }, 75, 120},
        {"ScaleTo", [](Node* n) { n->setScale(0.4f); }, [] { return ScaleTo::create(1, 2.f); },
         [](Node* n) { return n->getScale(); }, 1.2f, 2},
        {"ScaleBy", [](Node* n) { n->setScale(1.5f); }, [] { return ScaleBy::create(1, 2.f); },
         [](Node* n) { return n->getScale(); }, 2.25f, 3},
        {"ScaleBy xy", [](Node* n) { n->setScale(2); }, [] { return ScaleBy::create(1, 1.f, 0.5f); },
         [](Node* n) { return n->getScaleY(); }, 1.5f, 1},
        {"FadeTo", [](Node* n) { n->setOpacity(255); }, [] { return FadeTo::create(1, 55); },
         [](Node* n) { return float(n->getOpacity()); }, 155, 55},
        {"FadeIn", [](Node* n) { n->setOpacity(0); }, [] { return FadeIn::create(1); },
         [](Node* n) { return float(n->getOpacity()); }, 128, 255},
        {"FadeOut", [](Node* n) { n->setOpacity(200); }, [] { return FadeOut::create(1); },
         [](Node* n) { return float(n->getOpacity()); }, 100, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        c.prepare(n);
        n->runAction(c.make());
        // Every action in the table lasts one second, so 30 steps of 1/60 s are its halfway point
        // and the next 30 its end.
        step(30);
        EXPECT_NEAR(c.read(n), c.atHalf, 1e-3);
        step(30);
        EXPECT_FLOAT_EQ(c.read(n), c.atEnd);
        // A finished action must leave its node by itself; nothing here stops it.
        EXPECT_EQ(n->numberOfRunningActions(), 0);
        step(10);
        EXPECT_FLOAT_EQ(c.read(n), c.atEnd) << "a finished action writes nothing more";
    }
}

// Both moves start from (100, 100) and write a whole position at each step. Halfway the first
// writes (150, 100), then the second writes (100, 125) over it, so the x movement never shows.
// Adding the moves up would give (150, 125) instead.
TEST_F(ActionsTest, TwoMovesOnOneNodeDoNotAddUpTheLastStartedWins) {
    Node* n = addNode({100, 100});
    n->runAction(MoveBy::create(1, {100, 0}));
    n->runAction(MoveBy::create(1, {0, 50}));
    step(30);
    EXPECT_EQ(n->getPosition(), Vec2(100, 125));
    step(30);
    EXPECT_EQ(n->getPosition(), Vec2(100, 150)) << "the moves overwrite each other, they do not stack";
}

// ---- jumps ----

TEST_F(ActionsTest, JumpHopsTheGivenNumberOfTimesAtTheGivenHeightAndLandsExactly) {
    struct Case {
        const char* name;
        float duration;
        Vec2 start, delta;
        float height;
        int jumps;
        bool jumpTo;
    };
    // The rows mix one and many hops, level and sloping paths, and both ways of naming the landing
    // point: JumpTo gets the end, JumpBy the distance. For the slope row the straight line halfway
    // is at (-35, 42.5), and lift is measured from there.
    const Case cases[] = {
        {"hero jump", 1, {150, 138}, {200, 0}, 120, 1, true},
        {"creature patrol", 2, {260, 122}, {200, 0}, 20, 3, false},
        {"star, many hops", 6, {320, 226}, {300, 0}, 20, 8, false},
        {"slope", 1.5f, {10, 20}, {-90, 45}, 60, 2, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode(c.start);
        const Vec2 end = c.start + c.delta;
        n->runAction(c.jumpTo ? static_cast<Action*>(JumpTo::create(c.duration, end, c.height, c.jumps))
                              : JumpBy::create(c.duration, c.delta, c.height, c.jumps));
        // Rounded rather than cut off, so that a product a hair under a whole number does not lose
        // the landing frame. The 1.5 s row gives 90 frames.
        const int frames = static_cast<int>(std::lround(c.duration * 60));
        std::vector<float> lift;  // height above the straight line from start to end
        for (int i = 1; i <= frames; ++i) {
            step();
            // The clamp keeps rounding in the last frame from putting the expected point beyond
            // the end.
            const float t = std::min(1.f, i * kFrame / c.duration);
            EXPECT_NEAR(n->getPositionX(), c.start.x + c.delta.x * t, 1e-3) << "frame " << i;
            lift.push_back(n->getPositionY() - (c.start.y + c.delta.y * t));
        }
        int peaks = 0;
        float highest = 0;
        for (std::size_t i = 1; i + 1 < lift.size(); ++i) {
            // Strictly higher than the sample before but only as high as the one after: a top that
            // falls between two equal samples then counts once, at the first of them. The loop
            // leaves out the first and last samples, which lack a neighbour.
            if (lift[i] > lift[i - 1] && lift[i] >= lift[i + 1]) ++peaks;
            highest = std::max(highest, lift[i]);
            EXPECT_GE(lift[i], -1e-3) << "a hop never dips below the line";
        }
        EXPECT_EQ(peaks, c.jumps);
        // The tolerance is there because frames need not hit the top. The star's 8 hops take 360
        // frames, 45 each, so the top lies 22.5 frames into a hop, between two samples.
        EXPECT_NEAR(highest, c.height, c.height * 0.01f);
        EXPECT_EQ(n->getPosition(), end) << "landing is exact";
        EXPECT_EQ(n->numberOfRunningActions(), 0);
    }
}

// ---- rotation ----

TEST_F(ActionsTest, RotateToTurnsTheShortWay) {
    // `turn` is the signed change expected, which is not always `to - start`.
    struct Case {
        float start, to, turn;
    };
    // The angle is not folded back into one circle: 350 to 10 turns by +20 and ends at 370, and
    // 720 to 90 ends at 810. A half turn from 0 to 180 could go either way, and the row fixes it
    // as positive.
    const Case cases[] = {
        {0, 180, 180},  // the gate bar: straight down
        {0, -90, -90},
        {350, 10, 20},
        {10, 350, -20},
        {-170, 170, -20},
        {720, 90, 90},
        {45, 45, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.start << " to " << c.to);
        Node* n = addNode();
        n->setRotation(c.start);
        n->runAction(RotateTo::create(0.5f, c.to));
        step(15);
        // Half a second is 30 steps, so after 15 the node must be halfway along the short turn.
        // For 350 to 10 that is 360, while the long way round would pass 180.
        EXPECT_NEAR(n->getRotation(), c.start + c.turn / 2, 1e-3);
        step(15);
        EXPECT_NEAR(n->getRotation(), c.start + c.turn, 1e-3);
    }
}

// ---- blink ----

TEST_F(ActionsTest, BlinkTogglesAndGivesBackTheVisibilityItFound) {
    enum class End { Finished, StoppedMidway, StoppedInsideSequence, FinishedInsideSequence };
    struct Case {
        const char* name;
        bool visibleAtStart;
        End end;
    };
    const Case cases[] = {
        {"finished, was visible", true, End::Finished},
        {"finished, was hidden", false, End::Finished},
        {"stopped midway", true, End::StoppedMidway},
        {"sequence stopped midway", true, End::StoppedInsideSequence},
        {"finished inside a sequence", true, End::FinishedInsideSequence},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        n->setVisible(c.visibleAtStart);
        // In the sequence rows a one-second delay follows the blink. The sequence is therefore
        // still running when frame 300 ends, and the visibility must come back when the blink
        // ends, not when the whole sequence does.
        const bool inSequence = c.end == End::StoppedInsideSequence || c.end == End::FinishedInsideSequence;
        Blink* blink = Blink::create(5, 3);  // the tap prompt's blink
        n->runAction(inSequence ? static_cast<Action*>(Sequence::create(blink, DelayTime::create(1))) : blink);
        int changes = 0;
        bool last = c.visibleAtStart;
        // The blink lasts 5 s, or 300 frames, with 100 for each of its three blinks. Stopping
        // after 140 frames lands inside the second one.
        const int frames = c.end == End::StoppedMidway || c.end == End::StoppedInsideSequence ? 140 : 300;
        for (int i = 0; i < frames; ++i) {
            step();
            // Counts changes between one frame and the next, beginning with the visibility set
            // before the blink.
            if (n->isVisible() != last) ++changes;
            last = n->isVisible();
        }
        if (frames == 300) {
            // Three pairs hold six toggles. Asking for five leaves room for one that changes
            // nothing, as when a hidden node is hidden.
            EXPECT_GE(changes, 5) << "three blinks show as hide/show pairs";
        } else {
            EXPECT_GE(changes, 2);
            // No step follows the stop before visibility is checked, so stopping must itself
            // restore it, also when the blink is a child of the stopped sequence.
            n->stopAllActions();
        }
        EXPECT_EQ(n->isVisible(), c.visibleAtStart);
    }
}

// ---- sequence ----

TEST_F(ActionsTest, SequenceCallsBackOnTheStepInWhichTheMoveEndsHoweverTheFramesAreSliced) {
    struct Case {
        float dt;
        int firstCallStep, secondCallStep;  // steps counted from 1
    };
    // With steps of 0.3 s the first move lands in step 4, at 1.2 s, and its spare 0.2 s goes to
    // the second move, which lands in step 7, at 2.1 s. If that rest were lost, the second move
    // would need four steps of its own and land in step 8. A step of 2 s plays the whole sequence
    // at once.
    const Case cases[] = {
        {1 / 60.f, 60, 120},
        {1 / 30.f, 30, 60},
        {0.3f, 4, 7},
        {0.75f, 2, 3},
        {2.f, 1, 1},
        {5.f, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dt " << c.dt);
        Node* n = addNode({0, 0});
        int stepNo = 0;
        std::vector<std::string> calls;
        n->runAction(Sequence::create(
            MoveBy::create(1, {100, 0}),
            CallFunc::create([&] {
                calls.push_back("a@" + std::to_string(stepNo));
                EXPECT_EQ(n->getPosition(), Vec2(100, 0)) << "called back when the move has landed";
            }),
            CallFunc::create([&] { calls.push_back("b@" + std::to_string(stepNo)); }),
            MoveBy::create(1, {0, 100}),
            CallFunc::create([&] { calls.push_back("c@" + std::to_string(stepNo)); })));
        // Runs until the sequence has left the node; the cap is well above the 120 steps of the
        // slowest row and only stops a sequence that never ends.
        while (stepNo < 200 && n->numberOfRunningActions() > 0) {
            // Counted before stepping, because the call backs read the number while the step runs.
            ++stepNo;
            step(1, c.dt);
        }
        const std::vector<std::string> want = {"a@" + std::to_string(c.firstCallStep),
                                               "b@" + std::to_string(c.firstCallStep),
                                               "c@" + std::to_string(c.secondCallStep)};
        // Comparing the whole list checks the order, the step and the number of calls together, so
        // a call back that ran twice would show here.
        EXPECT_EQ(calls, want);
        EXPECT_EQ(n->getPosition(), Vec2(100, 100));
    }
}

// The delay takes 60 steps. The node is put at (500, 7) after 30 of them, and the 90 that follow
// are the rest of the delay plus the full move. Start values taken when the sequence began would
// end the move at (100, 0).
TEST_F(ActionsTest, SequenceChildTakesItsStartValuesWhenItBecomesCurrent) {
    Node* n = addNode({0, 0});
    n->runAction(Sequence::create(DelayTime::create(1), MoveBy::create(1, {100, 0})));
    step(30);
    n->setPosition(500, 7);  // moved by someone else during the delay
    step(90);
    EXPECT_EQ(n->getPosition(), Vec2(600, 7));
}

// ---- spawn ----

TEST_F(ActionsTest, SpawnEndsWithItsLongestChildAndHandsOnThatChildsRest) {
    struct Case {
        float dt;
        int steps;
        float x;  // what the move after the spawn made of the rest
    };
    // The spawn lasts 1 s, so one step of 1.5 s leaves 0.5 s for the one-second move after it,
    // which covers 50 of its 100 units. Three steps of 0.4 s leave 0.2 s and 20 units.
    const Case cases[] = {
        {1.5f, 1, 50},
        {0.4f, 3, 20},  // the spawn ends 0.2 s into the third step
        {0.25f, 4, 0},  // ends exactly on a step
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "dt " << c.dt);
        Node* n = addNode({0, 0});
        int spawnEnds = 0;
        // The children last 0.5 s, 1 s and no time at all, so a spawn that ended with its first
        // finished child, or with its last listed one, would call back too early.
        n->runAction(Sequence::create(Spawn::create(DelayTime::create(0.5f), DelayTime::create(1),
                                                    CallFunc::create([] {})),
                                      CallFunc::create([&] { ++spawnEnds; }), MoveBy::create(1, {100, 0})));
        // Goes up to one step short of the end; for the 1.5 s row that is no step at all.
        step(c.steps - 1, c.dt);
        EXPECT_EQ(spawnEnds, 0) << "a spawn waits for its longest child";
        step(1, c.dt);
        EXPECT_EQ(spawnEnds, 1);
        EXPECT_NEAR(n->getPositionX(), c.x, 1e-3);
    }
}

// ---- repeats ----

TEST_F(ActionsTest, RepeatForeverOfAZeroLengthActionIsRefusedWithAMessage) {
    struct Case {
        const char* name;
        std::function<FiniteTimeAction*()> make;
    };
    // Four ways to get a total duration of zero: an instant, a sequence made only of instants, an
    // interval given 0 s, and a group with no children. Repeating any of them forever could never
    // use up the time of a step.
    const std::vector<Case> cases = {
        {"call back", [] { return CallFunc::create([] {}); }},
        {"sequence of instants", [] { return Sequence::create(Show::create(), Hide::create()); }},
        {"move over 0 s", [] { return MoveBy::create(0, {0, -10}); }},
        {"empty spawn", [] { return Spawn::create({}); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Node* n = addNode();
        // The message is read back from stderr, so logging has to be on before the capture begins.
        setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        RepeatForever* r = RepeatForever::create(c.make());
        const std::string err = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(r, nullptr);
        EXPECT_NE(err.find("RepeatForever"), std::string::npos) << err;
        EXPECT_NE(err.find("Give it a duration"), std::string::npos) << err;
        EXPECT_EQ(std::count(err.begin(), err.end(), '\n'), 1) << "one line: " << err;
        // `r` is null here, so this also checks that a refused action can be passed on to
        // runAction and leaves the node with nothing to run.
        n->runAction(r);
        EXPECT_EQ(n->numberOfRunningActions(), 0);
        step(2);  // and nothing hangs
    }
}

TEST_F(ActionsTest, RepeatsRestartWithTheRestOfTheStep) {
    // A lift-and-drop block: up over 1 s, back down at once, forever.
    Node* block = addNode({0, 0});
    // The drop takes no time, but the sequence as a whole lasts 1 s, so repeating it forever is
    // allowed.
    block->runAction(RepeatForever::create(Sequence::create(MoveBy::create(1, {0, 100}), MoveBy::create(0, {0, -100}))));
    // A patrol that reports each turn; one big step must play several rounds.
    Node* walker = addNode({0, 0});
    int rounds = 0;
    walker->runAction(RepeatForever::create(Sequence::create(MoveBy::create(0.5f, {10, 0}), CallFunc::create([&] { ++rounds; }))));
    // Repeat n times, then carry on with the rest of the step.
    Node* counted = addNode({0, 0});
    int ticks = 0;
    bool after = false;
    // Three ticks of 0.25 s end after 0.75 s, between the checks at 0.5 s and 1 s. By the second
    // check the repeat must have handed over to the call back after it.
    counted->runAction(Sequence::create(Repeat::create(Sequence::create(DelayTime::create(0.25f), CallFunc::create([&] { ++ticks; })), 3),
                                        CallFunc::create([&] { after = true; })));

    step(30);
    // Half a second in: the block is halfway up its 100 units, and the walker has just finished
    // its first half-second round.
    EXPECT_NEAR(block->getPositionY(), 50, 1e-3);
    EXPECT_EQ(rounds, 1);
    step(30);
    EXPECT_NEAR(block->getPositionY(), 0, 1e-3) << "dropped back on the tick the lift ends";
    EXPECT_EQ(ticks, 3);
    EXPECT_TRUE(after);
    EXPECT_EQ(counted->numberOfRunningActions(), 0);
    step(1, 2.f);  // one long step: four more rounds of the patrol, two lifts
    // Two rounds were done after the first second, and the 2 s step adds four of 0.5 s each. At 10
    // units a round the walker stands at 60.
    EXPECT_EQ(rounds, 6);
    EXPECT_NEAR(walker->getPositionX(), 60, 1e-3) << "each round starts from where the last one ended";
    EXPECT_NEAR(block->getPositionY(), 0, 1e-3);
    // The long step ended exactly with a lift, so 45 more frames are 0.75 s into a new one and the
    // block is at 75.
    step(45);
    EXPECT_NEAR(block->getPositionY(), 75, 1e-3);
}

// ---- removal from inside callbacks ----

TEST_F(ActionsTest, NodeRemovedFromInsideItsSequenceRunsNothingMoreAndIsFreedAtTheEndOfTheFrame) {
    struct Case {
        const char* name;
        bool useRemoveSelf;
    };
    const Case cases[] = {{"removeFromParent in a call back", false}, {"RemoveSelf", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        bool destroyed = false;
        // The test keeps only a raw pointer, so that taking the node out of the scene can really
        // free it. After the step in which it is removed, `n` must not be used again.
        auto* n = makeAutoreleased<Probe>(&destroyed);
        scene_->addChild(n);
        bool laterRan = false;
        bool sameFrameSeesNode = false;
        FiniteTimeAction* remove = c.useRemoveSelf ? static_cast<FiniteTimeAction*>(RemoveSelf::create())
                                                   : CallFunc::create([n] { n->removeFromParent(true); });
        n->runAction(Sequence::create(
            DelayTime::create(0.5f), remove,
            CallFunc::create([&] { laterRan = true; }), MoveBy::create(1, {100, 0}),
            CallFunc::create([&] { laterRan = true; })));
        // Another node's call back in the same frame may still look at the removed node.
        Node* other = addNode();
        // This node waits the same 0.5 s but was added later, so its call back runs in the same
        // frame, after the removal.
        other->runAction(Sequence::create(DelayTime::create(0.5f), CallFunc::create([&] {
            // `destroyed` is tested first, so the node is looked at only while it still exists.
            sameFrameSeesNode = !destroyed && n->getParent() == nullptr;
        })));
        step(30);
        EXPECT_TRUE(sameFrameSeesNode);
        EXPECT_TRUE(destroyed) << "freed when the frame ends";
        // Two seconds are more than the removed sequence would have needed for its remaining
        // one-second move and last call back, so anything still running would have shown itself.
        step(120);
        EXPECT_FALSE(laterRan);
    }
}

TEST_F(ActionsTest, RemovingActionsFromInsideACallBackNeitherSkipsNorRepeatsTheNext) {
    // Three call backs run on one node (x, y, z), one on a later node (w). x does something to the
    // others; each count says how often an action ran over two frames.
    struct World {
        Node* node;
        Node* later;
        Action* y;
        // Kept here as a function because the rows of the table are written before the loop's
        // nodes and counters exist; a row reaches them only through the World it is given.
        std::function<void()> startNew;
    };
    struct Case {
        const char* name;
        std::function<void(World&)> whatXDoes;
        int y, z, w, started;
    };
    int started = 0;
    // The four numbers are the expected runs of y, z, w and the newly started action. Stopping y
    // gives 0, 1, 1, while removing the node that holds x, y and z silences y and z but leaves w
    // on its own node.
    const std::vector<Case> cases = {
        {"nothing", [](World&) {}, 1, 1, 1, 0},
        {"stops the next action", [](World& w) { w.node->stopAction(w.y); }, 0, 1, 1, 0},
        {"stops itself", [](World& w) { w.node->stopActionByTag(7); }, 1, 1, 1, 0},
        {"stops all of its node", [](World& w) { w.node->stopAllActions(); }, 0, 0, 1, 0},
        {"removes its own node", [](World& w) { w.node->removeFromParent(true); }, 0, 0, 1, 0},
        {"removes a later node", [](World& w) { w.later->removeFromParent(true); }, 1, 1, 0, 0},
        {"starts a new action (runs next frame)", [](World& w) { w.startNew(); }, 1, 1, 1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        started = 0;
        int x = 0, y = 0, z = 0, w = 0;
        // The pointers still empty here are filled in before the first step. x's call back takes
        // the World by reference, so it sees the finished one.
        World world{addNode(), nullptr, nullptr, nullptr};
        world.later = addNode();
        world.startNew = [&] { world.node->runAction(CallFunc::create([&] { ++started; })); };
        Action* ax = CallFunc::create([&] {
            ++x;
            c.whatXDoes(world);
        });
        // The row in which x stops itself finds it by this tag, since World has no pointer to x.
        // The tag must match the 7 in the table.
        ax->setTag(7);
        world.node->runAction(ax);
        // runAction hands back the action it was given, which is what the row that stops y needs.
        world.y = world.node->runAction(CallFunc::create([&] { ++y; }));
        world.node->runAction(CallFunc::create([&] { ++z; }));
        world.later->runAction(CallFunc::create([&] { ++w; }));
        step();
        EXPECT_EQ(started, 0) << "an action added during the pass waits for the next frame";
        // The second frame lets a newly started action run and would also show an action that ran
        // twice: x must still stand at 1.
        step();
        EXPECT_EQ(x, 1);
        EXPECT_EQ(y, c.y);
        EXPECT_EQ(z, c.z);
        EXPECT_EQ(w, c.w);
        EXPECT_EQ(started, c.started);
    }
}

}  // namespace
}  // namespace hd
