#include "stages/stage20.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"

using namespace hd;

namespace {

// The big mouse's trip from the wall to past the left edge, five bounds in five seconds.
constexpr float kBoundSeconds = 5;
constexpr float kBoundHeight = 100;
constexpr int kBounds = 5;
constexpr float kTripEndX = -100;

}  // namespace

// A wall too tall to jump at the end; a big mouse bounds at the hero with a grape on its back,
// and catching the grape lifts the wall.
bool stage20::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlock("brick3.png", Size(32, 120), Vec2(900, f + 60));

    bigMouse = addObjectMouse(Vec2(1000, f + 32), 1);
    bigMouse->run();
    bigMouse->setScale(1.4f);
    bigMouse->flipX();  // it runs right to left
    addObjectMouse(Vec2(250, f + 16), 1)->runAround(2, 200);
    addBlock2(Size(64, 32), Vec2(660, f + 16), 2);

    grape = Sprite::create("grape1.png");
    grape->setPosition(Vec2(2000, 0));
    // At the blocks' z, so that it passes in front of the wall it was added after.
    addChild(grape, 2);
    return true;
}

void stage20::gameStart() {
    CoreLevel::gameStart();
    const float f = floorY;
    bigMouse->stopAllActions();
    grape->stopAllActions();
    bigMouse->setPosition(Vec2(900, f));
    bigMouse->runAction(JumpTo::create(kBoundSeconds, Vec2(kTripEndX, f + 28), kBoundHeight, kBounds));
    if (!grape->isVisible()) return;
    const Vec2 onMouse = bigMouse->getPosition();
    grape->setPosition(onMouse + Vec2(0, 20));
    grape->runAction(JumpTo::create(kBoundSeconds, Vec2(kTripEndX, onMouse.y + 72), kBoundHeight, kBounds));
}

void stage20::checkStar() {
    CoreLevel::checkStar();
    if (!grape->isVisible() || !hero->checkHited(grape->boundingBox())) return;
    grape->setVisible(false);
    Node* wall = blocks[0].get();
    wall->stopAllActions();
    wall->runAction(MoveTo::create(0.5f, Vec2(wall->getPositionX(), floorY + 200)));
}

void stage20::resetHero() { CoreLevel::resetHero(); }
