/*
 * Lays a still course: four cubes of one size go to CornerBlocks in a single call, and no pointer
 * or action is kept, so the level has no checkStar() of its own.
 */
#include "stages/stage7.h"

#include "stages/CornerBlocks.h"

using namespace hd;

// Four low cubes standing on the ground line.
bool stage7::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    CornerBlocks::addAll(*this, "smallCube.png", {
                                                     {{64, 50}, {180, f}},
                                                     {{64, 50}, {392, f}},
                                                     {{64, 50}, {660, f}},
                                                     {{64, 50}, {868, f}},
                                                 });
    lifeCount = 6;
    return true;
}
