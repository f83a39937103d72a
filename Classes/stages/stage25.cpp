#include "stages/stage25.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"
#include "stages/TumblingBlock.h"

using namespace hd;

// Two tumbling blocks hop to and fro around a still one; a slider guards the end.
bool stage25::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    TumblingBlock::start(addBlock2(Size(32, 32), Vec2(160, f + 16), 1), {1.6f, 140, 100, 1}, {1.6f, -140, 100, 1});
    addBlock(Size(32, 32), Vec2(380, f + 16), 2);
    TumblingBlock::start(addBlock2(Size(32, 32), Vec2(500, f + 16), 3), {3, 240, 80, 3}, {3, -240, 80, 3});
    CourseParts::loop(addBlock2(Size(32, 32), Vec2(680, f + 16), 4),
                      {MoveBy::create(3, Vec2(160, 0)), MoveBy::create(3, Vec2(-160, 0))});
    lifeCount = 6;
    return true;
}
