// Moves over a duration. Each writes position = start + delta * t from the position it found
// when it started, so two moves on one node do not add up: the last one stepped in a frame wins.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

namespace hd {

class MoveBy : public IntervalAction {
public:
    static MoveBy* create(float duration, Vec2 delta);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    MoveBy() = default;
    Vec2 start_;
    Vec2 delta_;
};

// Moves to a point: the offset is taken from wherever the node is when the move starts.
class MoveTo : public MoveBy {
public:
    static MoveTo* create(float duration, Vec2 to);
    void startWithTarget(Node* target) override;
    // Ends on the point itself, not on start + (to - start), which rounding can miss by a hair.
    void update(float t) override;

protected:
    MoveTo() = default;
    Vec2 to_;
};

}  // namespace hd
