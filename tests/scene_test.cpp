// The scene graph, the director's scene changes and touch input, played through real frames.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/actions/Actions.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"

using namespace hd;

namespace {

// One step is a sixtieth of a second, so 60 steps make a second. The step counts and expected
// positions below rest on this.
constexpr float kDt = 1.0f / 60.0f;

class SceneTest : public ::testing::Test {
protected:
    // The director is a single object shared by the whole program. Resetting it before and after
    // keeps scenes and touches of one test out of the next.
    void SetUp() override { Director::instance().reset(); }
    void TearDown() override { Director::instance().reset(); }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) Director::instance().step(kDt);
    }
    static Scene* runNewScene() {
        Scene* s = Scene::create();
        Director::instance().runWithScene(s);
        return s;
    }
};

// A layer that logs the touches it sees.
class TouchLog : public Layer {
public:
    // The log is held by reference and must outlive any touch sent to the layer. The claim is
    // simply what touchBegan will answer.
    TouchLog(std::vector<std::string>& log, std::string name, bool claim) : log_(log), name_(std::move(name)), claim_(claim) {}
    bool touchBegan(const Touch&) override {
        // Logged before the answer is given, so a layer that declines still shows up with "began",
        // but should get no "ended" after it.
        log_.push_back(name_ + ".began");
        return claim_;
    }
    void touchEnded(const Touch&) override { log_.push_back(name_ + ".ended"); }
    void touchCancelled(const Touch&) override { log_.push_back(name_ + ".cancelled"); }

private:
    std::vector<std::string>& log_;
    std::string name_;
    bool claim_;
};

// A node whose size is its content, for box checks.
Node* box(Size size, Vec2 pos, Vec2 anchor, float rotation, float sx, float sy) {
    // The node gets no parent here, so the tests that use it drain the release pool themselves
    // when they are done.
    Node* n = Node::create();
    n->setContentSize(size);
    n->setPosition(pos);
    n->setAnchorPoint(anchor);
    n->setRotation(rotation);
    n->setScaleX(sx);
    n->setScaleY(sy);
    return n;
}

// Compares with a small tolerance, because rotated corners come out of float arithmetic and rarely
// hit round numbers.
void expectRect(const Rect& r, float x, float y, float w, float h) {
    EXPECT_NEAR(r.minX(), x, 1e-3);
    EXPECT_NEAR(r.minY(), y, 1e-3);
    EXPECT_NEAR(r.size.width, w, 1e-3);
    EXPECT_NEAR(r.size.height, h, 1e-3);
}

}  // namespace

TEST_F(SceneTest, BoundingBoxFollowsAnchorRotationAndScale) {
    struct Case {
        const char* what;
        Size size;
        Vec2 pos, anchor;
        float rotation, sx, sy;
        Rect expected;
    };
    // Expected boxes are the left edge, bottom edge, width and height. For the quarter turn, 24 by
    // 32 becomes 32 by 24 around (100, 50), so it starts at 100 - 16 = 84 and 50 - 12 = 38. For
    // the anchor outside, the unturned box spans y 116 to 148, since the anchor lies 16 below it;
    // half a turn about y = 100 brings it to 52 to 84.
    const Case cases[] = {
        {"centred", {24, 32}, {100, 50}, {0.5f, 0.5f}, 0, 1, 1, {88, 34, 24, 32}},
        {"corner anchor", {64, 50}, {180, 106}, {0, 0}, 0, 1, 1, {180, 106, 64, 50}},
        {"quarter turn swaps the sides", {24, 32}, {100, 50}, {0.5f, 0.5f}, 90, 1, 1, {84, 38, 32, 24}},
        {"half turn keeps the shape", {24, 32}, {100, 50}, {0.5f, 0.5f}, 180, 1, 1, {88, 34, 24, 32}},
        {"45 degrees grows the box", {20, 20}, {0, 0}, {0.5f, 0.5f}, 45, 1, 1,
         {-14.1421f, -14.1421f, 28.2843f, 28.2843f}},
        {"x and y scale apart", {10, 10}, {0, 0}, {0.5f, 0.5f}, 0, 2, 0.5f, {-10, -2.5f, 20, 5}},
        {"anchor outside the box turns about it", {32, 32}, {200, 100}, {0.5f, -0.5f}, 180, 1, 1,
         {184, 52, 32, 32}},
        {"no size is a point", {0, 0}, {300, 122}, {0.5f, 0.5f}, 30, 1.4f, 1.4f, {300, 122, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Node* n = box(c.size, c.pos, c.anchor, c.rotation, c.sx, c.sy);
        expectRect(n->boundingBox(), c.expected.minX(), c.expected.minY(), c.expected.size.width,
                   c.expected.size.height);
    }
    ReleasePool::instance().drain();
}

TEST_F(SceneTest, ClockwiseRotationMovesAPointRightOfCentreDownwards) {
    Node* n = box({20, 20}, {0, 0}, {0.5f, 0.5f}, 90, 1, 1);
    // The point is given in the node's own coordinates, counted from its lower left corner. It
    // lies 10 to the right of the anchor at (10, 10), and a clockwise quarter turn takes that
    // offset from (10, 0) to (0, -10), which is down because y grows upwards.
    Vec2 right = n->nodeToParentTransform().apply({20, 10});  // the middle of the right edge
    EXPECT_NEAR(right.x, 0, 1e-4);
    EXPECT_NEAR(right.y, -10, 1e-4);
    ReleasePool::instance().drain();
}

TEST_F(SceneTest, LayersCoverTheScreenFromTheirPositionWhateverTheirAnchor) {
    Layer* l = Layer::create();
    // For a plain node this anchor would shift a 960 by 640 box to start at (-480, 1680). A layer
    // must ignore it and start at its position.
    l->setAnchorPoint({0.5f, 0.5f});
    l->setPosition(0, 2000);
    expectRect(l->boundingBox(), 0, 2000, 960, 640);
    ReleasePool::instance().drain();
}

TEST_F(SceneTest, TagLookupFindsTheFirstAddedEvenWhenItDrawsLater) {
    Scene* s = runNewScene();
    Node* first = Node::create();
    Node* second = Node::create();
    // The arguments after the child are the z order and then the tag. Both nodes share tag 3, and
    // the one added first has the higher z, so order of adding and order of drawing disagree.
    s->addChild(first, 2, 3);
    s->addChild(second, 1, 3);
    EXPECT_EQ(s->getChildByTag(3), first);
    ASSERT_EQ(s->getChildren().size(), 2u);
    EXPECT_EQ(s->getChildren()[0], second);  // drawn by z first
}

TEST_F(SceneTest, RemovingNodesFromInsideCallbacksNeitherSkipsNorFreesWhatIsStillWalked) {
    Scene* s = runNewScene();
    // Counted once the scene exists but before the nodes and actions do, so the check at the end
    // sees only what this test adds.
    const long base = Ref::liveCount();
    std::vector<int> ran;
    Node* a = Node::create();
    Node* b = Node::create();
    Node* c = Node::create();
    for (Node* n : {a, b, c}) s->addChild(n);
    // a removes b and itself; b's action must not run again, c's must still run this frame.
    a->runAction(CallFunc::create([&] {
        ran.push_back(1);
        b->removeFromParent();
        a->removeFromParent();
    }));
    // The delay leaves b's action unfinished when a removes b. A 2 in the list would mean that the
    // action of a removed node was still being run.
    b->runAction(Sequence::create({DelayTime::create(kDt), CallFunc::create([&] { ran.push_back(2); })}));
    c->runAction(CallFunc::create([&] { ran.push_back(3); }));
    steps(3);
    EXPECT_EQ(ran, (std::vector<int>{1, 3}));
    EXPECT_EQ(s->getChildren().size(), 1u);
    EXPECT_EQ(Ref::liveCount(), base + 1) << "only c is left: the removed nodes and every action are gone";
}

TEST_F(SceneTest, ReplacePushPopAndTheFrozenSceneBeneath) {
    Scene* first = runNewScene();
    Node* mover = Node::create();
    // This extra reference keeps the node alive after its scene is dropped, so that isRunning can
    // still be asked at the end.
    RefPtr<Node> keep(mover);  // looked at after its scene is gone
    first->addChild(mover);
    // 600 points in 10 seconds is 60 a second, or one point a step: the position doubles as a
    // count of the frames the scene has lived through.
    mover->runAction(MoveBy::create(10, Vec2(600, 0)));
    int ticks = 0;
    // With an interval of 0 the callback runs once a frame, which gives a second count beside the
    // position, for schedules instead of actions.
    mover->schedule("tick", [&](float) { ++ticks; }, 0);
    steps(60);
    EXPECT_NEAR(mover->getPositionX(), 60, 0.01);

    Scene* pause = Scene::create();
    Director::instance().pushScene(pause);
    EXPECT_EQ(Director::instance().runningScene(), first) << "push takes effect between frames";
    // Had the scene beneath kept running, these steps would have taken the mover from 60 to 180.
    steps(120);
    EXPECT_EQ(Director::instance().runningScene(), pause);
    EXPECT_NEAR(mover->getPositionX(), 60, 0.01) << "a frozen scene's actions do not advance";
    EXPECT_EQ(ticks, 60);

    Director::instance().popScene();
    // All 60 steps after the pop count for the old scene: 60 + 60 = 120, for position and ticks
    // alike.
    steps(60);
    EXPECT_EQ(Director::instance().runningScene(), first);
    EXPECT_NEAR(mover->getPositionX(), 120, 0.01) << "it goes on where it stood";
    EXPECT_EQ(ticks, 120);

    // A replace from a pushed scene takes the frozen one with it: nothing piles up.
    Director::instance().pushScene(Scene::create());
    // The push has to take effect first; otherwise the replace would not be coming from a pushed
    // scene.
    steps(1);
    Director::instance().replaceScene(Scene::create());
    steps(1);
    // A depth of 1 leaves only the new scene. The mover no longer running shows that the frozen
    // scene was really left and not just lost from the stack.
    EXPECT_EQ(Director::instance().sceneStackDepth(), 1);
    EXPECT_FALSE(mover->isRunning());
}

TEST_F(SceneTest, FadeLastsHalfASecondAndIgnoresInputWhileItPlays) {
    runNewScene();
    std::vector<std::string> log;
    Scene* next = Scene::create();
    auto* layer = new TouchLog(log, "next", true);
    layer->setTouchEnabled(true);
    next->addChild(layer);
    // Creating the layer with new gave this test a reference and addChild took another. Giving
    // ours up leaves the scene as the owner; without this the layer would leak.
    layer->release();
    Director::instance().replaceSceneWithFade(next, 0.5f);
    // The change waits for the next frame, so one step is needed before the fade is under way.
    steps(1);
    EXPECT_TRUE(Director::instance().inTransition());
    Director::instance().touchBegan({10, 10});
    Director::instance().touchEnded({10, 10});
    EXPECT_TRUE(log.empty());
    // The fade of 0.5 seconds is 30 steps long. With the one before it 31 have passed, enough for
    // it to be over.
    steps(30);
    EXPECT_EQ(Director::instance().runningScene(), next);
    Director::instance().touchBegan({10, 10});
    Director::instance().touchEnded({10, 10});
    // Just one pair: the tap made during the fade was dropped, not saved up for later.
    EXPECT_EQ(log, (std::vector<std::string>{"next.began", "next.ended"}));
}

TEST_F(SceneTest, TouchesGoByPriorityAndASwallowingClaimHidesThemFromTheRest) {
    Scene* s = runNewScene();
    std::vector<std::string> log;
    auto add = [&](const char* name, int priority, bool claim, bool swallow) {
        auto* l = new TouchLog(log, name, claim);
        l->setTouchEnabled(true, priority, swallow);
        s->addChild(l);
        l->release();
    };
    // Added out of order on purpose, so that the order of the log can come only from the
    // priorities, lowest number first: -10, 0, 1, 5. "first" declines, so its swallow flag has no
    // effect and it gets no "ended". "watcher" claims without swallowing and the touch goes on.
    // "swallower" claims and swallows, so "late" never hears of it.
    add("late", 5, true, true);
    add("watcher", 0, true, false);
    add("first", -10, false, true);
    add("swallower", 1, true, true);
    Director::instance().touchBegan({1, 1});
    Director::instance().touchEnded({1, 1});
    EXPECT_EQ(log, (std::vector<std::string>{"first.began", "watcher.began", "swallower.began", "watcher.ended",
                                             "swallower.ended"}));
}

// Several fingers: each press is a tap of its own. The newest press lets go of the touch an
// earlier finger holds (a button it held is not activated), and that finger's later moves and
// lift reach no one.
TEST_F(SceneTest, EachFingersPressIsATouchOfItsOwn) {
    struct Event {
        char kind;  // b began, m moved, e ended, c cancelled
        TouchId id;
        Vec2 at;
    };
    struct Case {
        const char* name;
        std::vector<Event> events;
        std::vector<std::string> log;
    };
    // The button below is 100 by 50 and placed at the first point. The second is 400 away on both
    // axes, well outside it.
    const Vec2 button{100, 100}, empty{500, 500};
    // In the second case finger 1 lands on the layer. Finger 2 presses the button, which first
    // cancels the layer's touch; the menu takes the new one, so the layer logs no second "began".
    // Finger 1's lift and move then reach nobody, and finger 2's lift activates the item.
    const std::vector<Case> cases = {
        {"a second finger taps while the first is held",
         {{'b', 1, empty}, {'b', 2, empty}, {'e', 2, empty}, {'e', 1, empty}},
         {"layer.began", "layer.cancelled", "layer.began", "layer.ended"}},
        {"the first finger's lift does not end the second's touch",
         {{'b', 1, empty}, {'b', 2, button}, {'e', 1, empty}, {'m', 1, empty}, {'e', 2, button}},
         {"layer.began", "layer.cancelled", "item.activated"}},
        {"a button held by the first finger is let go, not pressed",
         {{'b', 1, button}, {'b', 2, empty}, {'e', 1, button}, {'e', 2, empty}},
         {"layer.began", "layer.ended"}},
        {"a cancel of another finger keeps the current touch",
         {{'b', 1, empty}, {'b', 2, button}, {'c', 1, empty}, {'e', 2, button}},
         {"layer.began", "layer.cancelled", "item.activated"}},
        {"three fingers: each press taps",
         {{'b', 1, empty}, {'b', 2, empty}, {'b', 3, empty}, {'e', 3, empty}, {'e', 2, empty}, {'e', 1, empty}},
         {"layer.began", "layer.cancelled", "layer.began", "layer.cancelled", "layer.began", "layer.ended"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The layer and the item of a round refer to that round's log, which ends with it. The
        // reset drops their scene before new touches are sent.
        Director::instance().reset();
        Scene* s = runNewScene();
        std::vector<std::string> log;
        auto* under = new TouchLog(log, "layer", true);
        under->setTouchEnabled(true);
        s->addChild(under);
        under->release();
        Menu* menu = Menu::create();
        // With the menu at the origin, item positions are the same as touch positions on the
        // screen.
        menu->setPosition(0, 0);
        s->addChild(menu);
        MenuItem* item = MenuItem::create([&log](Node*) { log.push_back("item.activated"); });
        item->setContentSize({100, 50});
        item->setPosition(button);
        menu->addItem(item);
        steps(1);
        Director& d = Director::instance();
        for (const Event& e : c.events) {
            switch (e.kind) {
                // These calls name the finger, unlike the ones in the other tests that pass only a
                // point; the director needs the id to tell an old finger's events from the current
                // touch.
                case 'b': d.touchBegan(e.id, e.at); break;
                case 'm': d.touchMoved(e.id, e.at); break;
                case 'e': d.touchEnded(e.id, e.at); break;
                case 'c': d.touchCancelled(e.id); break;
            }
        }
        EXPECT_EQ(log, c.log);
    }
}

TEST_F(SceneTest, MenuPressSlideAndReleaseRules) {
    Scene* s = runNewScene();
    std::vector<std::string> log;
    auto* under = new TouchLog(log, "layer", true);
    under->setTouchEnabled(true);
    s->addChild(under);
    under->release();
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    s->addChild(menu);
    auto item = [&](const char* name, Vec2 at) {
        // The log is captured by reference, but the name by value: it is a parameter of the outer
        // lambda and is gone by the time the item is activated.
        MenuItem* i = MenuItem::create([&log, name](Node*) { log.push_back(std::string(name) + ".activated"); });
        i->setContentSize({100, 50});
        i->setPosition(at);
        menu->addItem(i);
        return i;
    };
    MenuItem* a = item("a", {100, 100});
    MenuItem* b = item("b", {300, 100});
    Director& d = Director::instance();

    d.touchBegan({100, 100});
    EXPECT_TRUE(a->isSelected());
    // 10 above b's position and still on the button. The touch began on a, yet the menu moves the
    // selection along with the finger.
    d.touchMoved({300, 110});
    EXPECT_FALSE(a->isSelected());
    EXPECT_TRUE(b->isSelected()) << "sliding changes the selection";
    d.touchEnded({300, 110});
    // The layer underneath logged nothing, so the menu kept the whole touch to itself from the
    // press onwards.
    EXPECT_EQ(log, (std::vector<std::string>{"b.activated"}));

    log.clear();
    d.touchBegan({100, 100});
    // This point is on neither button. The menu goes on holding the touch, so the release
    // activates nothing and does not fall through to the layer either.
    d.touchMoved({600, 400});
    d.touchEnded({600, 400});
    EXPECT_TRUE(log.empty()) << "releasing elsewhere cancels";

    // The two taps that follow test different switches: b is disabled but visible, a is hidden but
    // enabled. Both must act as if no button were there.
    b->setEnabled(false);
    d.touchBegan({300, 100});
    d.touchEnded({300, 100});
    a->setVisible(false);
    d.touchBegan({100, 100});
    d.touchEnded({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"layer.began", "layer.ended", "layer.began", "layer.ended"}))
        << "disabled and hidden buttons leave the touch to the layer below";

    log.clear();
    // Button a is made usable again, so only the menu's own switch can explain why the tap now
    // reaches the layer.
    a->setVisible(true);
    menu->setEnabled(false);
    d.touchBegan({100, 100});
    d.touchEnded({100, 100});
    EXPECT_EQ(log, (std::vector<std::string>{"layer.began", "layer.ended"}));
}

TEST_F(SceneTest, BackKeyGoesOnlyToLayersOfTheRunningSceneThatAskedForIt) {
    struct BackLayer : Layer {
        // Has no initial value: it must point at a counter before a back key can reach the layer.
        int* count;
        void keyBackClicked() override { ++*count; }
    };
    int frozen = 0, top = 0, deaf = 0;
    Scene* s = runNewScene();
    auto* l1 = new BackLayer;
    l1->count = &frozen;
    l1->setKeypadEnabled(true);
    s->addChild(l1);
    l1->release();
    Scene* pushed = Scene::create();
    auto* l2 = new BackLayer;
    l2->count = &top;
    l2->setKeypadEnabled(true);
    pushed->addChild(l2);
    l2->release();
    auto* l3 = new BackLayer;
    l3->count = &deaf;
    // Joins the scene without setKeypadEnabled, so its counter staying at 0 shows that a layer
    // hears the key only on request.
    pushed->addChild(l3);
    l3->release();
    Director::instance().pushScene(pushed);
    // Makes the push take effect. Until this step the first scene is still the running one, and
    // the key would go to its layer instead.
    steps(1);
    Director::instance().backKey();
    EXPECT_EQ(top, 1);
    EXPECT_EQ(frozen, 0);
    EXPECT_EQ(deaf, 0);
}
