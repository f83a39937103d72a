/*
 * Sets three looping lifts and three still blocks along the course, measuring heights from floorY,
 * and leaves the lifts to run without further hooks.
 */
#include "stages/stage19.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"

using namespace hd;

// Three lifts that rise slowly and drop back at once, then two bricks and a slab.
bool stage19::init() {
    if (!CoreLevel::init()) return false;
    const float f = floorY;
    struct Lift {
        const char* image;
        Size size;
        float x;
        float rise;
        float seconds;
    };
    const Lift lifts[] = {
        {"brick2.png", {128, 32}, 200, 500, 4},
        {"brick3.png", {32, 32}, 400, 640, 1.2f},
        {"brick3.png", {32, 32}, 500, 400, 3},
    };
    for (const Lift& l : lifts) {
        Sprite* b = addLevelBlock(l.image, l.size, Vec2(l.x, f + 16));
        // The two moves must cancel out or a lift would drift each lap: the first climbs 500 in 4
        // seconds, then the zero-second move drops it to f + 16.
        CourseParts::loop(b, {MoveBy::create(l.seconds, Vec2(0, l.rise)), MoveBy::create(0, Vec2(0, -l.rise))});
    }
    addLevelBlock("brick2.png", Size(32, 32), Vec2(640, f + 16));
    addLevelBlock("smallCube.png", Size(128, 32), Vec2(800, f + 100));
    addLevelBlock("brick2.png", Size(32, 32), Vec2(946, f + 16));
    lifeCount = 7;
    return true;
}
