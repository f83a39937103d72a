#include "stages/stage30.h"

#include "engine/actions/Actions.h"
#include "stages/CourseParts.h"

using namespace hd;

// A long brick that sinks and rises between two small ones; a trap block waits at the end.
bool stage30::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 32), Vec2(200, f + 16), 1);
    CourseParts::loop(addBlock(Size(192, 32), Vec2(480, f + 16), 2),
                      {MoveBy::create(1, Vec2(0, -40)), MoveBy::create(1, Vec2(0, 40))});
    addBlock(Size(32, 32), Vec2(680, f + 16), 3);
    addBlockBack(Vec2(720, f + 16), 3);
    unlockStars = 2;
    return true;
}
