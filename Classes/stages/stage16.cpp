#include "stages/stage16.h"

using namespace hd;

// A cube, a long raised slab to jump over or run under, and a last cube; three stars open the next.
bool stage16::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlocks("smallCube.png", {
                                        {{64, 64}, {200, f + 30}},
                                        {{256, 64}, {480, f + 100}},
                                        {{64, 64}, {780, f + 25}},
                                    });
    lifeCount = 8;
    unlockStars = 3;
    return true;
}

void stage16::gameStart() {
    CoreLevel::gameStart();
    hero->showLight();
}
