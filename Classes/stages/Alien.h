// The green alien of the later levels: a creature from the mouse sheet playing its own run.
#pragma once

#include "engine/base/Math.h"

class CoreLevel;
class GameObject;

class Alien {
public:
    // Made with the level's addObjectWithShFile, so it kills like any creature.
    static GameObject* add(CoreLevel& level, hd::Vec2 position, int tag);
};
