#include "stages/stage15.h"

using namespace hd;

// Three cubes sunk a little into the ground, under the hero's lamp.
bool stage15::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    addLevelBlocks("smallCube.png", {
                                        {{64, 64}, {250, f + 25}},
                                        {{64, 64}, {520, f + 25}},
                                        {{64, 64}, {796, f + 25}},
                                    });
    return true;
}

void stage15::gameStart() {
    CoreLevel::gameStart();
    hero->showLight();
}
