#include "stages/stage9.h"

#include "stages/CornerBlocks.h"

using namespace hd;

// Flat cubes in turn on the ground and at head height: jump the low ones, run under the high.
bool stage9::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CornerBlocks::addAll(*this, "smallCube.png", {
                                                     {{64, 32}, {130, f}},
                                                     {{64, 32}, {300, f + 70}},
                                                     {{64, 32}, {480, f}},
                                                     {{64, 32}, {640, f + 70}},
                                                     {{64, 32}, {800, f}},
                                                 });
    lifeCount = 7;
    unlockStars = 2;
    return true;
}
