// The toggle switch and the shake, played through real frames and touches.
#include <gtest/gtest.h>

#include <cstdlib>

#include "engine/actions/Actions.h"
#include "engine/render/FileUtils.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "engine/scene/Menu.h"
#include "widgets/MenuItemCheckBox.h"
#include "widgets/ShakeAction.h"

using namespace hd;

namespace {

// Runs the shake action and the check box on a live scene, moved on by fixed steps of a sixtieth
// of a second and by touches given straight to the Director. The Director is one shared instance,
// so the fixture resets it before and after each test and starts a new scene in between. The shake
// tests add a node to that scene, step it and read its position back; the check box test reads the
// flag, the image and the callback count after touches.
constexpr float kDt = 1.0f / 60.0f;

class Widgets : public ::testing::Test {
protected:
    Scene* scene = nullptr;
    void SetUp() override {
        Director::instance().reset();
        FileUtils::setResourceRoot(HOPDASH_RESOURCES);
        // A fixed seed makes draws from the drand48 family repeat from run to run.
        srand48(7);
        scene = Scene::create();
        Director::instance().runWithScene(scene);
    }
    void TearDown() override { Director::instance().reset(); }
    static void steps(int n) {
        for (int i = 0; i < n; ++i) Director::instance().step(kDt);
    }
};

}  // namespace

TEST_F(Widgets, ShakeStaysWithinItsStrengthAndEndsExactlyWhereItStarted) {
    struct Case {
        const char* what;
        float sx, sy;
    };
    for (const Case& c : {Case{"both axes", 3, 3}, Case{"x only", 10, 0}}) {
        SCOPED_TRACE(c.what);
        Node* n = Node::create();
        n->setPosition(100, 200);
        scene->addChild(n);
        n->runAction(ShakeAction::actionWithDuration(0.5f, c.sx, c.sy));
        bool moved = false;
        // The shake lasts 0.5 s, which is 30 steps of 1/60 s: these 29 stay inside it, and the
        // single step after the loop ends it.
        for (int i = 0; i < 29; ++i) {
            steps(1);
            EXPECT_LE(std::abs(n->getPositionX() - 100), c.sx);
            // With a strength of 0, as in the second case, this demands that y stays at exactly
            // 200.
            EXPECT_LE(std::abs(n->getPositionY() - 200), c.sy);
            moved = moved || n->getPositionX() != 100;
        }
        EXPECT_TRUE(moved);
        steps(1);
        EXPECT_EQ(n->getPosition(), Vec2(100, 200));
        EXPECT_EQ(n->numberOfRunningActions(), 0);
    }
}

TEST_F(Widgets, ShakePutsBackThePositionItStartedFromEvenIfOtherCodeMovedTheNode) {
    Node* n = Node::create();
    n->setPosition(100, 200);
    scene->addChild(n);
    n->runAction(ShakeAction::actionWithDuration(0.5f, 3));
    steps(5);
    // Only 5 of the 30 steps have run, so the shake is still active and its next step overrides
    // this position.
    n->setPosition(400, 400);
    steps(5);
    EXPECT_LE(std::abs(n->getPositionX() - 100), 3) << "offsets are drawn around the start, afresh each frame";
    n->stopAllActions();
    EXPECT_EQ(n->getPosition(), Vec2(100, 200)) << "stopping early puts it back too";
}

TEST_F(Widgets, RangeRandStaysInItsRange) {
    for (int i = 0; i < 1000; ++i) {
        float r = fgRangeRand(-3, 3);
        EXPECT_GE(r, -3);
        EXPECT_LE(r, 3);
    }
}

TEST_F(Widgets, CheckBoxFlipsOnThePressAndReportsOnTheRelease) {
    Menu* menu = Menu::create();
    menu->setPosition(0, 0);
    scene->addChild(menu);
    int calls = 0;
    // Starts as true so that the false expected below can only have come from the callback.
    bool seen = true;
    MenuItemCheckBox* box = MenuItemCheckBox::itemWithCheckedImage("button-sound.png", "button-sound-sel.png",
                                                                   [&](Node* sender) {
                                                                       ++calls;
                                                                       seen = static_cast<MenuItemCheckBox*>(sender)->getIsChecked();
                                                                   });
    box->setPosition(820, 600);
    menu->addItem(box);
    box->setIsChecked(true);
    ASSERT_GT(box->getContentSize().width, 0) << "button-sound.png is missing";
    EXPECT_EQ(box->describeImage(), "button-sound.png");

    Director& d = Director::instance();
    d.touchBegan({820, 600});
    d.touchEnded({820, 600});
    EXPECT_EQ(calls, 1);
    EXPECT_FALSE(seen);
    EXPECT_EQ(box->describeImage(), "button-sound-sel.png");

    // The box is unchecked by now, so this press checks it again, and dragging away before the
    // release does not undo that.
    d.touchBegan({820, 600});
    d.touchMoved({300, 300});
    d.touchEnded({300, 300});
    EXPECT_TRUE(box->getIsChecked()) << "the press flipped it";
    EXPECT_EQ(box->describeImage(), "button-sound.png");
    EXPECT_EQ(calls, 1) << "released elsewhere: no callback";
}
