#include "stages/stage35.h"

#include "level/GameObject.h"
#include "stages/CourseParts.h"

using namespace hd;

// A long mouse run under a bar of bricks turning near the finish.
bool stage35::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CourseParts::rotatingBar(*this, Vec2(700, f + 112), 1);
    addBlock(Size(32, 32), Vec2(150, f + 16), 2);
    addObjectMouse(Vec2(200, f + 16), 3)->runAround(4, 350);
    addBlock(Size(64, 32), Vec2(900, f + 16), 4);
    return true;
}
