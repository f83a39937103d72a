#include "stages/stage33.h"

#include "engine/actions/Actions.h"
#include "stages/CourseParts.h"

using namespace hd;

// A bar of bricks turning over the start, a sinking brick, and a trap block; four lives.
bool stage33::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CourseParts::rotatingBar(*this, Vec2(200, f + 112), 1);
    CourseParts::loop(addBlock(Size(128, 32), Vec2(480, f + 16), 2),
                      {MoveBy::create(1, Vec2(0, -40)), MoveBy::create(1, Vec2(0, 40))});
    addBlockBack(Vec2(720, f + 16), 3);
    lifeCount = 4;
    return true;
}
