#include "stages/stage46.h"

#include "level/GameObject.h"
#include "stages/CourseParts.h"

using namespace hd;

// A sweeping arm, a piston under a cap, a last brick and a mouse near the piston; the still
// bricks are made after the moving ones.
bool stage46::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CourseParts::arm(*this, 3, Vec2(200, f + 100), 1, 1);
    CourseParts::piston(*this, 600, 2);
    addBlock(Size(32, 32), Vec2(200, f + 100), 3);
    addBlock(Size(32, 32), Vec2(600, f + 80), 4);
    addBlock(Size(32, 32), Vec2(900, f + 16), 5);
    addObjectMouse(Vec2(640, f + 16), 6)->runAround(3, 220);
    lifeCount = 3;
    unlockStars = 2;
    return true;
}
