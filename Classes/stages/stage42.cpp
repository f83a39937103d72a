#include "stages/stage42.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/Shuttle.h"

using namespace hd;

// A sliding block, a crusher coming down to the ground, and a door hanging in front of the last
// brick that a star high up at the start drops out of the way. The star sits as high as the
// other levels' trigger stars go: any higher and no jump reaches it.
bool stage42::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock2(Size(32, 64), Vec2(180, f + 32), 1)->runAction(Shuttle::toAndFro(Vec2(150, 0), 2));
    addBlock(Size(30, 64), Vec2(760, f + 32), 2);
    door_ = addBlock(Size(32, 64), Vec2(708, f + 61), 3);
    addBlock2(Size(192, 32), Vec2(460, f + 216), 4)->runAction(Shuttle::toAndFro(Vec2(0, -200), 2));
    triggerStar_ = addHelpStar(Vec2(210, f + 160), 100);
    // Neither number is set: 5 lives, 1 star unlocks the next level.
    return true;
}

void stage42::checkStar() {
    CoreLevel::checkStar();
    if (!triggerStar_->isVisible() || !hero->checkHited(triggerStar_->boundingBox())) return;
    triggerStar_->setVisible(false);
    door_->runAction(MoveBy::create(0.6f, Vec2(25, -29)));
}

void stage42::resetHero() { CoreLevel::resetHero(); }
