#include "stages/stage13.h"

#include "engine/actions/Actions.h"
#include "stages/CornerBlocks.h"

using namespace hd;

namespace {

// How far a brick goes up or down at each death.
constexpr float kStep = 70;

}  // namespace

// Five bricks, low and high by turns; each death turns the low ones high and the high ones low.
bool stage13::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CornerBlocks::addAll(*this, "brick2.png",
                         {
                             {{64, 32}, {160, f}},
                             {{64, 32}, {320, f + kStep}},
                             {{64, 32}, {480, f}},
                             {{64, 32}, {660, f + kStep}},
                             {{64, 32}, {830, f}},
                         });
    lifeCount = 8;
    return true;
}

void stage13::resetHero() {
    CoreLevel::resetHero();
    // Block 0 tells the layout: while it is up, the even bricks come down and the odd ones go up.
    const float evenMove = blocks[0]->getPositionY() > floorY ? -kStep : kStep;
    for (std::size_t k = 0; k < 5; ++k) {
        const float dy = k % 2 == 0 ? evenMove : -evenMove;
        blocks[k]->runAction(MoveBy::create(0.5f, Vec2(0, dy)));
    }
}
