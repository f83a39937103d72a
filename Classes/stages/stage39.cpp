#include "stages/stage39.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "stages/Alien.h"
#include "stages/Shuttle.h"

using namespace hd;

// Two low dark slabs sliding to and fro and an alien running between them.
bool stage39::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock2(Size(64, 30), Vec2(600, f + 40), 1)->runAction(Shuttle::toAndFro(Vec2(250, 0), 0.7f, 0.5f));
    addBlock2(Size(64, 30), Vec2(200, f + 30), 2)->runAction(Shuttle::toAndFro(Vec2(220, 0), 0.5f, 0.5f));
    Alien::add(*this, Vec2(380, f + 26), 3)->runAround(8, 320);
    unlockStars = 2;
    return true;
}
