#include "stages/stage17.h"

#include "engine/actions/Actions.h"
#include "level/GameObject.h"
#include "stages/CourseParts.h"

using namespace hd;

// In the lamp's light: a lift right at the start, a mouse on patrol, two bricks and a bar above.
bool stage17::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(32, 32), Vec2(480, f + 16), 1);
    addBlock(Size(32, 32), Vec2(860, f + 16), 2);
    addBlock(Size(192, 32), Vec2(680, f + 100), 3);
    // Up out of the way for a second, then down across the hero's path for a second.
    CourseParts::loop(addBlock2(Size(64, 32), Vec2(100, f + 20), 4),
                      {MoveBy::create(1, Vec2(0, 300)), MoveBy::create(1, Vec2(0, -300))});
    addObjectMouse(Vec2(200, f + 16), 5)->runAround(2, 200);
    lifeCount = 6;
    return true;
}

void stage17::gameStart() {
    CoreLevel::gameStart();
    hero->showLight();
}

void stage17::free() {
    CoreLevel::free();
    hero->hideLight();
}
