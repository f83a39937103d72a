/*
 * Runs two endless actions on one block at once: the spin changes its rotation, the hops its
 * position, so neither disturbs the other.
 */
#include "stages/TumblingBlock.h"

#include "engine/actions/Actions.h"
#include "engine/render/Sprite.h"
#include "stages/CourseParts.h"

using namespace hd;

Sprite* TumblingBlock::start(Sprite* block, Hops out, Hops back) {
    auto leg = [](const Hops& h) { return JumpBy::create(h.seconds, Vec2(h.dx, 0), h.height, h.jumps); };
    CourseParts::loop(block, {RotateBy::create(0.5f, 60)});
    return CourseParts::loop(block, {leg(out), leg(back)});
}
