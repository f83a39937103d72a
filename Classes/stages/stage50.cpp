#include "stages/stage50.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "stages/Alien.h"
#include "stages/CourseParts.h"
#include "stages/Shuttle.h"

using namespace hd;

// The last level: two aliens, a slab sliding over the whole course at jump height, and a piston
// under a cap at each end.
bool stage50::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    Alien::add(*this, Vec2(380, f + 26), 1)->runAround(8, 320);
    Alien::add(*this, Vec2(220, f + 26), 2)->jumpAround(12, 600, 50, 16);
    addBlock2(Size(128, 32), Vec2(220, f + 100), 3)->runAction(Shuttle::toAndFro(Vec2(600, 0), 2));
    CourseParts::piston(*this, 900, 4);
    addBlock(Size(32, 32), Vec2(900, f + 80), 5);
    CourseParts::piston(*this, 120, 6);
    addBlock(Size(32, 32), Vec2(120, f + 80), 7);
    unlockStars = 2;
    return true;
}
