// A block that hops to and fro along the course while it tumbles, a sixth of a turn every half
// second, like a thrown die.
#pragma once

namespace hd {
class Sprite;
}

class TumblingBlock {
public:
    // One leg of the trip, in the numbers of the engine's jump action.
    struct Hops {
        float seconds;
        float dx;
        float height;
        int jumps;
    };
    // Starts the tumble and the trip (out, then back, forever) on block and hands it back.
    static hd::Sprite* start(hd::Sprite* block, Hops out, Hops back);
};
