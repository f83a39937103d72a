#include "stages/stage38.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/Shuttle.h"

using namespace hd;

// Four dark pillars that rise 80 and sink back, all in step, one beat up and one beat down.
bool stage38::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    int tag = 1;
    for (float x : {600.f, 150.f, 400.f, 800.f})
        addBlock2(Size(32, 64), Vec2(x, f + 24), tag++)->runAction(Shuttle::toAndFro(Vec2(0, 80), 0.5f, 0.5f));
    unlockStars = 2;
    return true;
}
