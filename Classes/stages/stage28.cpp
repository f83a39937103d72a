#include "stages/stage28.h"

using namespace hd;

// Two bricks with a trap block between them that leaps ahead as the hero comes near.
bool stage28::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(64, 32), Vec2(260, f + 16), 1);
    addBlock(Size(32, 32), Vec2(720, f + 16), 2);
    addBlockBack(Vec2(400, f + 16), 3);
    unlockStars = 2;
    return true;
}

// Nothing of its own: the trap re-arms through the base rules.
void stage28::gameStart() { CoreLevel::gameStart(); }
