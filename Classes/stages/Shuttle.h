// The to-and-fro motions of the later levels: a block that goes by an offset and comes back,
// waiting at each end, and a star that hops along the course and back.
#pragma once

#include "engine/base/Math.h"

namespace hd {
class RepeatForever;
}  // namespace hd

class Shuttle {
public:
    // [by d in move, wait, by -d in move, wait], forever; no wait steps when wait is 0, so the
    // turn at each end costs no frame.
    static hd::RepeatForever* toAndFro(hd::Vec2 d, float move, float wait = 0);
    // [jump by (dx, 0) with height and jumps in t, the same back], forever.
    static hd::RepeatForever* hops(float dx, float height, int jumps, float t);
};
