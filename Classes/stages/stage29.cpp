#include "stages/stage29.h"

#include "engine/actions/Actions.h"
#include "stages/CourseParts.h"

using namespace hd;

// An early trap block, then a brick that sinks into the ground and comes up again.
bool stage29::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(64, 32), Vec2(400, f + 16), 1);
    addBlock(Size(32, 32), Vec2(840, f + 16), 2);
    CourseParts::loop(addBlock(Size(32, 32), Vec2(620, f + 16), 3),
                      {MoveBy::create(1, Vec2(0, -40)), MoveBy::create(1, Vec2(0, 40))});
    addBlockBack(Vec2(260, f + 16), 3);
    unlockStars = 2;
    return true;
}
