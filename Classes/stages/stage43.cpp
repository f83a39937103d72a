#include "stages/stage43.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "engine/scene/Director.h"

using namespace hd;

namespace {

// Where the two trap blocks wait: one just past the right edge, one above the screen.
Vec2 slideStart(const CoreLevel& l) { return {Director::instance().getWinSize().width + 32, l.floorY + 16}; }
Vec2 dropStart() {
    Size win = Director::instance().getWinSize();
    return {win.width - 192, win.height + 32};
}

}  // namespace

// A star over the first brick that looks like help and is a trap.
bool stage43::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(96, 32), Vec2(310, f + 16), 1);
    addHelpStar(Vec2(310, f + 110), 100);
    addBlock2(Size(35, 32), slideStart(*this), 2);
    addBlock2(Size(30, 32), dropStart(), 3);
    return true;
}

void stage43::armTrap() {
    // A sprung trap has finished moving by the next run (a revival takes 2 s), but stopping first
    // keeps a late move from carrying a block off its start.
    stars[0]->setVisible(true);
    blocks[1]->stopAllActions();
    blocks[1]->setPosition(slideStart(*this));
    blocks[2]->stopAllActions();
    blocks[2]->setPosition(dropStart());
}

void stage43::gameStart() {
    CoreLevel::gameStart();
    armTrap();
}

void stage43::checkStar() {
    CoreLevel::checkStar();
    sweepStars("starCrash.plist", [this](int star) {
        if (star != 0) return;
        Node* slider = blocks[1].get();
        slider->runAction(MoveTo::create(0.8f, Vec2(500, slider->getPositionY())));
        blocks[2]->runAction(MoveBy::create(1.4f, Vec2(0, -535)));
    });
}
