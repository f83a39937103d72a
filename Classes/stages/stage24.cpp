#include "stages/stage24.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"

using namespace hd;

// Two posts between three moving blocks; the last goes out further than it comes back, so it
// creeps 40 to the right every six seconds until it leaves the course.
bool stage24::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CourseParts::loop(addBlock2(Size(32, 32), Vec2(180, f + 16), 1),
                      {MoveBy::create(2, Vec2(140, 0)), MoveBy::create(2, Vec2(-140, 0))});
    addBlock(Size(32, 64), Vec2(380, f + 32), 2);
    CourseParts::loop(addBlock2(Size(64, 32), Vec2(500, f + 16), 3),
                      {MoveBy::create(1, Vec2(0, -100)), MoveBy::create(1, Vec2(0, 100))});
    addBlock(Size(32, 64), Vec2(620, f + 32), 4);
    CourseParts::loop(addBlock2(Size(32, 32), Vec2(680, f + 16), 5),
                      {MoveBy::create(3, Vec2(160, 0)), MoveBy::create(3, Vec2(-120, 0))});
    lifeCount = 6;
    return true;
}
