/*
 * Stands three 64-high blocks 240 apart, each centred half its height above floorY, tagged 1 to 3.
 */
#include "stages/stage2.h"

using namespace hd;

// Three square bricks.
bool stage2::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    int tag = 1;
    for (float x : {276.f, 516.f, 756.f}) addBlock(Size(64, 64), Vec2(x, f + 32), tag++);
    lifeCount = 4;
    unlockStars = 3;
    return true;
}
