#include "stages/stage45.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "stages/CourseParts.h"
#include "stages/Shuttle.h"

using namespace hd;

namespace {

// A thin dark bar standing on its bottom end just under the ground line, laid flat to the left.
Sprite* groundBar(CoreLevel& l, float x) {
    Sprite* bar = l.addBlock2(Size(6, 128), Vec2(x, l.floorY - 3), 1);
    bar->setAnchorPoint(Vec2(0.5f, 0));
    bar->setRotation(-90);
    return bar;
}

}  // namespace

// A gate that wipes over the course to and fro, a bar spinning like a clock hand and a mouse;
// the hopping star opens the gate.
bool stage45::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    triggerStar_ = addHelpStar(Vec2(320, f + 120), 100);
    triggerStar_->runAction(Shuttle::hops(300, 20, 8, 6));
    gateBar_ = CourseParts::loop(groundBar(*this, 720), {RotateBy::create(1, 180), RotateBy::create(1, -180)});
    spinningBar_ = CourseParts::loop(groundBar(*this, 360), {RotateBy::create(2, 360), RotateBy::create(2, 360)});
    addObjectMouse(Vec2(360, f + 16), 1)->runAround(3, 220);
    lifeCount = 3;
    unlockStars = 2;
    return true;
}

void stage45::checkStar() {
    CoreLevel::checkStar();
    if (!triggerStar_->isVisible() || !hero->checkHited(triggerStar_->boundingBox())) return;
    triggerStar_->setVisible(false);
    addStarEffectFrom(triggerStar_->getPosition());
    gateBar_->stopAllActions();
    gateBar_->runAction(RotateTo::create(0.5f, 180));
}
