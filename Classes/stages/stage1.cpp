#include "stages/stage1.h"

using namespace hd;

// Two still bricks; neither number is set: 5 lives, 1 star unlocks level 2.
bool stage1::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 64), Vec2(280, f + 32), 1);
    addBlock(Size(32, 64), Vec2(760, f + 32), 2);
    return true;
}
