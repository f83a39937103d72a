#include "stages/stage48.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "level/GameObject.h"
#include "stages/CourseParts.h"

using namespace hd;

// A pendulum swinging low over the first half, a piston under a cap at the end and a mouse
// hopping the length of the course.
bool stage48::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 32), Vec2(900, f + 80), 1);
    // The bob hangs 176 below its pivot (anchor six heights up) and swings a quarter turn,
    // from 45 degrees on one side to 45 on the other, resting a moment at each end.
    Sprite* bob = addBlock2(Size(64, 32), Vec2(320, f + 200), 2);
    bob->setAnchorPoint(Vec2(0.5f, 6));
    bob->setRotation(-45);
    CourseParts::loop(bob, {RotateBy::create(4, 90), DelayTime::create(0.1f), RotateBy::create(4, -90),
                            DelayTime::create(0.1f)});
    CourseParts::piston(*this, 900, 3);
    addObjectMouse(Vec2(200, f + 16), 4)->jumpAround(8, 600, 40, 10);
    unlockStars = 2;
    return true;
}
