#include "stages/stage23.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/Shuttle.h"

using namespace hd;

// Six small blocks by turns: three bob 40 into the ground and up, three rise 60 out of it slowly.
bool stage23::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    int tag = 1;
    for (float x : {190.f, 300.f, 410.f, 520.f, 630.f, 740.f}) {
        const bool bobbing = tag % 2 == 1;
        Sprite* b = addBlock2(Size(32, 32), Vec2(x, bobbing ? f + 16 : f - 44), tag++);
        b->runAction(bobbing ? Shuttle::toAndFro(Vec2(0, -40), 1) : Shuttle::toAndFro(Vec2(0, 60), 3));
    }
    lifeCount = 8;
    return true;
}
