#include "stages/stage36.h"

#include "level/GameObject.h"

using namespace hd;

// Two bricks, each with a mouse running about it.
bool stage36::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 32), Vec2(200, f + 16), 1);
    addBlock(Size(64, 32), Vec2(520, f + 16), 2);
    addObjectMouse(Vec2(240, f + 16), 3)->runAround(2, 240);
    addObjectMouse(Vec2(640, f + 16), 4)->runAround(3, 200);
    unlockStars = 2;
    return true;
}

// Neither hook adds anything: the mice run on through deaths and new runs.
void stage36::resetHero() { CoreLevel::resetHero(); }
void stage36::gameStart() { CoreLevel::gameStart(); }
