#include "stages/stage11.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CornerBlocks.h"

using namespace hd;

namespace {

// How far a star lifts the top of its gate.
constexpr float kGateLift = 140;
// The top of gate 1 and of gate 2 in `blocks`.
constexpr std::size_t kGateTopA = 1;
constexpr std::size_t kGateTopB = 3;

}  // namespace

// Two gates, each a short brick under a tall one; a star before each lifts the tall part.
bool stage11::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    for (float x : {400.f, 900.f}) {
        CornerBlocks::add(*this, "brick1.png", Size(32, 40), Vec2(x, f));
        CornerBlocks::add(*this, "brick3.png", Size(32, 100), Vec2(x, f + 40));
    }
    starA = addHelpStar(Vec2(200, f + 80), 101);
    starB = addHelpStar(Vec2(600, f + 80), 102);
    return true;
}

void stage11::checkStar() {
    CoreLevel::checkStar();
    auto open = [this](Sprite* star, std::size_t gateTop) {
        if (!star->isVisible() || !hero->checkHited(star->boundingBox())) return;
        star->setVisible(false);
        blocks[gateTop]->runAction(MoveBy::create(0.5f, Vec2(0, kGateLift)));
    };
    open(starA, kGateTopA);
    open(starB, kGateTopB);
}

void stage11::resetHero() {
    CoreLevel::resetHero();
    // Only what a taken star opened is closed again.
    auto close = [this](Sprite* star, std::size_t gateTop) {
        if (star->isVisible()) return;
        star->setVisible(true);
        blocks[gateTop]->runAction(MoveBy::create(0.5f, Vec2(0, -kGateLift)));
    };
    close(starA, kGateTopA);
    close(starB, kGateTopB);
}
