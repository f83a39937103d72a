#include "stages/stage26.h"

#include "stages/TumblingBlock.h"

using namespace hd;

// Three dark blocks tumbling to and fro over an empty course; six lives.
bool stage26::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    struct Tumbler {
        float x;
        TumblingBlock::Hops out, back;
    };
    const Tumbler course[] = {
        {160, {2.2f, 220, 100, 2}, {2.2f, -220, 100, 2}},
        {420, {3, 240, 120, 3}, {3, -240, 120, 2}},
        {620, {3, 240, 120, 2}, {3, -240, 120, 2}},
    };
    int tag = 1;
    for (const Tumbler& t : course)
        TumblingBlock::start(addBlock2(Size(32, 32), Vec2(t.x, f + 16), tag++), t.out, t.back);
    lifeCount = 6;
    return true;
}
