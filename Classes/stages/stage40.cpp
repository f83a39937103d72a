#include "stages/stage40.h"

#include "level/GameObject.h"
#include "stages/Alien.h"
#include "stages/CourseParts.h"

using namespace hd;

// Two sweeping arms over a course that an alien and a mouse cross end to end; the hubs the
// arms hang from are made last, so they draw over the arms' ends.
bool stage40::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    Alien::add(*this, Vec2(260, f + 26), 1)->jumpAround(6, 600, 60, 6);
    addObjectMouse(Vec2(200, f + 16), 2)->runAround(10, 600);
    CourseParts::arm(*this, 3, Vec2(220, f + 100), 1, 3);
    CourseParts::arm(*this, 2, Vec2(860, f + 80), 2, 4);
    addBlock(Size(32, 32), Vec2(220, f + 100), 5);
    addBlock(Size(32, 32), Vec2(860, f + 80), 6);
    return true;
}
