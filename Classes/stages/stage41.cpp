#include "stages/stage41.h"

#include "level/GameObject.h"

using namespace hd;

// One tall brick and three mice, one running and two hopping.
bool stage41::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 64), Vec2(720, f + 32), 1);
    addObjectMouse(Vec2(360, f + 16), 2)->runAround(3, 220);
    addObjectMouse(Vec2(760, f + 16), 3)->jumpAround(5, 220, 20, 6);
    addObjectMouse(Vec2(220, f + 16), 4)->jumpAround(6, 400, 20, 10);
    unlockStars = 2;
    return true;
}
