#include "stages/stage31.h"

#include "level/GameObject.h"

using namespace hd;

// A mouse runs to and fro near the start; a wide brick and a tall one follow.
bool stage31::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addObjectMouse(Vec2(200, f + 16), 1)->runAround(3, 220);
    addBlock(Size(96, 32), Vec2(520, f + 16), 2);
    addBlock(Size(32, 64), Vec2(720, f + 32), 3);
    unlockStars = 2;
    return true;
}
