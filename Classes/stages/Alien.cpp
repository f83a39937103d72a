/*
 * Has the level make and tag the creature, then switches it to its run state.
 */
#include "stages/Alien.h"

#include "level/CoreLevel.h"
#include "level/GameObject.h"

GameObject* Alien::add(CoreLevel& level, hd::Vec2 position, int tag) {
    GameObject* alien = level.addObjectWithShFile("animals.pshs", "mouse", "alien1", position, tag);
    alien->setState("run_alien");
    return alien;
}
