#include "stages/stage6.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CornerBlocks.h"

using namespace hd;

namespace {

// Each hanging block drops when the hero's x passes its threshold, in this order.
struct Drop {
    float heroX;
    hd::Vec2 anchor;  // the corner the block is moved by
    float x, lift;    // where that corner lands: (x, floor + lift)
};
constexpr Drop kDrops[3] = {
    {240, {0, 0}, 390, 0},
    {480, {0, 0}, 630, 0},
    {720, {0, -1}, 880, 30},  // anchored a block-height below itself: it hangs from floor + 94
};

}  // namespace

// Three cubes hang just below the top edge and drop in the hero's way as he comes near.
bool stage6::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    // 22 above the top edge, so their lowest 10 units show.
    addLevelBlocks("smallCube.png", {
                                        {{64, 64}, {390, 662}},
                                        {{64, 64}, {630, 662}},
                                        {{64, 64}, {880, 662}},
                                    });
    CornerBlocks::add(*this, "smallCube.png", Size(64, 64), Vec2(160, f));
    lifeCount = 4;
    unlockStars = 2;
    return true;
}

void stage6::checkStar() {
    CoreLevel::checkStar();
    // Only the next drop in line may fire, so they come in order even after a death.
    for (int k = 0; k < 3; ++k) {
        if (dropped[k]) continue;
        const Drop& d = kDrops[k];
        if (hero->position().x < d.heroX) return;
        dropped[k] = true;
        Node* block = blocks[static_cast<std::size_t>(k)].get();
        block->setAnchorPoint(d.anchor);
        block->runAction(MoveTo::create(0.5f, Vec2(d.x, floorY + d.lift)));
        return;
    }
}
