#include "stages/stage47.h"

#include "level/GameObject.h"
#include "stages/CourseParts.h"

using namespace hd;

// Three pistons under caps, the middle one quicker than the others, and a hopping mouse.
bool stage47::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CourseParts::piston(*this, 640, 1);
    CourseParts::piston(*this, 200, 2);
    CourseParts::piston(*this, 420, 3, 0.4f);
    int tag = 4;
    for (float x : {200.f, 640.f, 420.f}) addBlock(Size(32, 32), Vec2(x, f + 80), tag++);
    addObjectMouse(Vec2(680, f + 16), tag)->jumpAround(5, 220, 16, 12);
    return true;
}
