// Moving shapes that several levels share, each built from the catalogue's own numbers, and the
// repeated-forever sequence every moving block runs.
#pragma once

#include <initializer_list>

#include "engine/base/Math.h"

namespace hd {
class FiniteTimeAction;
class RepeatForever;
class Sprite;
}  // namespace hd

class CoreLevel;

class CourseParts {
public:
    // The steps in order, then again, forever.
    static hd::RepeatForever* forever(std::initializer_list<hd::FiniteTimeAction*> steps);
    // Runs forever(steps) on node and hands the node back.
    static hd::Sprite* loop(hd::Sprite* node, std::initializer_list<hd::FiniteTimeAction*> steps);

    // Seven 32x32 bricks made at p, a vertical bar centred on p that turns counter-clockwise a
    // quarter turn every second. With cross, seven more make the horizontal bar.
    static void rotatingBar(CoreLevel& level, hd::Vec2 p, int tag, bool cross = false);
    // n dark 32x32 bricks hanging from p, one bar that sweeps clockwise a quarter turn per period.
    static void arm(CoreLevel& level, int n, hd::Vec2 p, float period, int tag);
    // A dark 32x80 block at (x, floor + 40) that rises 80 and sinks back, waiting between, each
    // of its four steps lasting step seconds.
    static hd::Sprite* piston(CoreLevel& level, float x, int tag, float step = 0.5f);
};
