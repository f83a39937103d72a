// Jumps over a duration: the node travels the offset in a straight line while hopping `jumps`
// times above it; each hop is a parabola of the given height (height * 4f(1 - f), f the fraction
// of the hop). Written from the start position, so the node lands exactly on start + offset.
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

namespace hd {

class JumpBy : public IntervalAction {
public:
    static JumpBy* create(float duration, Vec2 delta, float height, int jumps);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    JumpBy() = default;
    Vec2 start_;
    Vec2 delta_;
    float height_ = 0;
    int jumps_ = 1;
};

// Jumps to a point: the offset is taken from wherever the node is when the jump starts.
class JumpTo : public JumpBy {
public:
    static JumpTo* create(float duration, Vec2 to, float height, int jumps);
    void startWithTarget(Node* target) override;
    // Lands on the point itself, not on start + (to - start), which rounding can miss by a hair.
    void update(float t) override;

protected:
    JumpTo() = default;
    Vec2 to_;
};

}  // namespace hd
