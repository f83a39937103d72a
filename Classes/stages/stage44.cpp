#include "stages/stage44.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "stages/Shuttle.h"

using namespace hd;

// A wall too tall to jump and a star hopping to and fro that knocks it flat; two mice on the way.
bool stage44::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    triggerStar_ = addHelpStar(Vec2(320, f + 120), 100);
    triggerStar_->runAction(Shuttle::hops(300, 20, 8, 6));
    // Standing on the ground with its right edge at 720, so that it falls about that corner.
    wall_ = addBlock2(Size(32, 128), Vec2(720, f), 1);
    wall_->setAnchorPoint(Vec2(1, 0));
    addObjectMouse(Vec2(360, f + 16), 2)->runAround(3, 220);
    addObjectMouse(Vec2(200, f + 16), 3)->jumpAround(10, 420, 10, 16);
    lifeCount = 3;
    unlockStars = 2;
    return true;
}

void stage44::checkStar() {
    CoreLevel::checkStar();
    if (!triggerStar_->isVisible() || !hero->checkHited(triggerStar_->boundingBox())) return;
    triggerStar_->setVisible(false);
    addStarEffectFrom(triggerStar_->getPosition());
    wall_->runAction(RotateBy::create(0.5f, 90));
}
