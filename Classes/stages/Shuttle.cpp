/*
 * Pairs each motion with its exact opposite, so a node ends every round where it began and can
 * repeat without drifting.
 */
#include "stages/Shuttle.h"

#include "engine/actions/Actions.h"
#include "stages/CourseParts.h"

using namespace hd;

RepeatForever* Shuttle::toAndFro(Vec2 d, float move, float wait) {
    // A negative wait takes this branch too.
    if (wait <= 0) return CourseParts::forever({MoveBy::create(move, d), MoveBy::create(move, -d)});
    return CourseParts::forever(
        {MoveBy::create(move, d), DelayTime::create(wait), MoveBy::create(move, -d), DelayTime::create(wait)});
}

RepeatForever* Shuttle::hops(float dx, float height, int jumps, float t) {
    return CourseParts::forever(
        {JumpBy::create(t, Vec2(dx, 0), height, jumps), JumpBy::create(t, Vec2(-dx, 0), height, jumps)});
}
