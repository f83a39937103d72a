#include "stages/stage34.h"

#include "stages/CourseParts.h"

using namespace hd;

// A turning cross of bricks over the start, a trap block, and a ledge hanging over the finish;
// four lives.
bool stage34::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 32), Vec2(480, f + 16), 1);
    CourseParts::rotatingBar(*this, Vec2(200, f + 112), 2, true);
    addBlockBack(Vec2(560, f + 16), 3);
    addBlock(Size(60, 32), Vec2(860, f + 128), 4);
    lifeCount = 4;
    return true;
}
