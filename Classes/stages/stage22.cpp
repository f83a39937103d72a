#include "stages/stage22.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"

using namespace hd;

// Three sliding blocks and nothing else; the last two come back faster than they go.
bool stage22::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    struct Slider {
        float x;
        float reach;
        float out, back;  // seconds
    };
    const Slider course[] = {
        {200, 200, 2, 2},
        {400, 100, 1.2f, 1},
        {680, 160, 1.2f, 1},
    };
    int tag = 1;
    for (const Slider& s : course)
        CourseParts::loop(addBlock2(Size(52, 40), Vec2(s.x, f + 20), tag++),
                          {MoveBy::create(s.out, Vec2(s.reach, 0)), MoveBy::create(s.back, Vec2(-s.reach, 0))});
    unlockStars = 2;
    return true;
}
