#include "stages/stage14.h"

using namespace hd;

// Two cubes under the hero's lamp, and only three lives.
bool stage14::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlocks("smallCube.png", {
                                        {{64, 64}, {280, f + 30}},
                                        {{64, 64}, {760, f + 30}},
                                    });
    lifeCount = 3;
    return true;
}

void stage14::gameStart() {
    CoreLevel::gameStart();
    hero->showLight();
}
