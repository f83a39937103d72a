#include "stages/stage37.h"

#include "level/GameObject.h"

using namespace hd;

// Three mice hopping to and fro, each on its own beat, and nothing else.
bool stage37::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    struct Hopper {
        float x, seconds, distance;
        int jumps;
    };
    const Hopper mice[] = {{160, 8, 600, 6}, {400, 4, 420, 5}, {520, 4, 300, 4}};
    int tag = 1;
    for (const Hopper& m : mice)
        addObjectMouse(Vec2(m.x, f + 16), tag++)->jumpAround(m.seconds, m.distance, 60, m.jumps);
    unlockStars = 2;
    return true;
}

// Neither hook adds anything: the mice hop on through deaths and new runs.
void stage37::resetHero() { CoreLevel::resetHero(); }
void stage37::gameStart() { CoreLevel::gameStart(); }
