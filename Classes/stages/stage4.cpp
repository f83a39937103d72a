#include "stages/stage4.h"

using namespace hd;

// Three low cubes and a raised slab.
bool stage4::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    struct Cube {
        Size size;
        Vec2 at;
    };
    const Cube course[] = {
        {{64, 40}, {200, f + 20}},
        {{64, 40}, {480, f + 20}},
        {{64, 40}, {860, f + 20}},
        {{128, 40}, {680, f + 100}},
    };
    for (const Cube& c : course) addLevelBlock("smallCube.png", c.size, c.at);
    lifeCount = 4;
    unlockStars = 3;
    return true;
}
