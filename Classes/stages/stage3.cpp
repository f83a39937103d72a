#include "stages/stage3.h"

using namespace hd;

// Two cubes to jump and a bar in the air between them to run under.
bool stage3::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlocks("smallCube.png", {
                                        {{64, 64}, {200, f + 32}},
                                        {{300, 32}, {480, f + 96}},
                                        {{64, 64}, {760, f + 32}},
                                    });
    lifeCount = 3;
    unlockStars = 3;
    return true;
}
