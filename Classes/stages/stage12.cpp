#include "stages/stage12.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CornerBlocks.h"

using namespace hd;

// A slab, a gate that the star opens, and a block the same star drops into the way.
bool stage12::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlock("smallCube.png", Size(128, 30), Vec2(310, f + 15));
    // Far above the screen until the star calls it down.
    addLevelBlock("brick3.png", Size(64, 64), Vec2(520, f + 632))->setVisible(false);
    CornerBlocks::add(*this, "brick3.png", Size(30, 40), Vec2(900, f));
    CornerBlocks::add(*this, "brick3.png", Size(30, 100), Vec2(900, f + 32));
    trigger = addHelpStar(Vec2(200, f + 80), 101);
    return true;
}

void stage12::checkStar() {
    CoreLevel::checkStar();
    if (!trigger->isVisible() || !hero->checkHited(trigger->boundingBox())) return;
    trigger->setVisible(false);
    blocks[3]->runAction(MoveBy::create(0.5f, Vec2(0, 150)));
    Node* dropped = blocks[1].get();
    dropped->setVisible(true);
    dropped->runAction(MoveTo::create(0.8f, Vec2(520, floorY + 32)));
}
