#include "stages/stage27.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"
#include "stages/TumblingBlock.h"

using namespace hd;

// A wall too high to jump stands before the finish; the hopping star sinks it into the ground.
bool stage27::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addBlock(Size(64, 32), Vec2(260, f + 16), 1);
    TumblingBlock::start(addBlock2(Size(32, 32), Vec2(360, f + 16), 2), {8, 420, 100, 6}, {8, -420, 100, 6});
    CourseParts::loop(addHelpStar(Vec2(400, f + 160), 100),
                      {JumpBy::create(6, Vec2(420, 0), 20, 8), JumpBy::create(6, Vec2(-420, 0), 20, 8)});
    addBlock2(Size(32, 128), Vec2(860, f + 64), 3);
    unlockStars = 2;
    return true;
}

void stage27::checkStar() {
    CoreLevel::checkStar();
    sweepStars("starCrash.plist", [this](int k) {
        if (k == 0) blocks[2]->runAction(MoveBy::create(1, Vec2(0, -200)));
    });
}

// Nothing of its own: a sunk wall stays sunk for every later run.
void stage27::gameStart() { CoreLevel::gameStart(); }
