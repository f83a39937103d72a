#include "stages/stage5.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"

using namespace hd;

// A long brick under a star that is a trap: taking it brings a hidden brick onto the course.
bool stage5::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(128, 32), Vec2(310, f + 16), 1);
    // Waits just past the right edge; it is deadly there too, but the hero never gets that far
    // before it moves.
    addBlock2(Size(30, 32), Vec2(992, f + 16), 2);
    addHelpStar(Vec2(310, f + 110), 100);
    return true;
}

void stage5::checkStar() {
    CoreLevel::checkStar();
    sweepStars("starCrash.plist", [this](int k) {
        if (k != 0) return;
        Node* hidden = blocks[1].get();
        hidden->runAction(MoveTo::create(0.8f, Vec2(486, hidden->getPositionY())));
    });
}
