#include "stages/stage32.h"

#include "level/GameObject.h"

using namespace hd;

// Two wide bricks with a mouse running between and over them.
bool stage32::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(96, 32), Vec2(200, f + 16), 1);
    addBlock(Size(96, 32), Vec2(700, f + 16), 2);
    addObjectMouse(Vec2(360, f + 16), 3)->runAround(3, 220);
    unlockStars = 2;
    return true;
}
