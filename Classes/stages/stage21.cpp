#include "stages/stage21.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"

using namespace hd;

// Two lifts working against each other near the start, then a brick, a bar above and a brick.
bool stage21::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    // Each pauses at the far end only, then comes straight back and sets off again.
    auto lift = [](Sprite* b, float dy) {
        CourseParts::loop(b, {MoveBy::create(0.8f, Vec2(0, dy)), DelayTime::create(0.2f), MoveBy::create(0.8f, Vec2(0, -dy))});
    };
    lift(addBlock2(Size(64, 32), Vec2(160, f + 16), 1), 100);
    lift(addBlock2(Size(64, 32), Vec2(320, f + 116), 2), -100);
    addBlock(Size(64, 32), Vec2(480, f + 16), 3);
    addBlock(Size(128, 32), Vec2(650, f + 82), 4);
    addBlock(Size(64, 32), Vec2(820, f + 16), 5);
    lifeCount = 4;
    unlockStars = 2;
    return true;
}
