/*
 * Lays out four still blocks from one table, in which the last entry stands third along the
 * course.
 */
#include "stages/stage4.h"

using namespace hd;

// Three low cubes and a raised slab.
bool stage4::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    // The slab is 40 high and centred at f + 100, leaving 80 free beneath it.
    addLevelBlocks("smallCube.png", {
                                        {{64, 40}, {200, f + 20}},
                                        {{64, 40}, {480, f + 20}},
                                        {{64, 40}, {860, f + 20}},
                                        {{128, 40}, {680, f + 100}},
                                    });
    lifeCount = 4;
    unlockStars = 3;
    return true;
}
