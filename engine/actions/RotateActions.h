// Turns over a duration, in degrees, positive clockwise (the node applies the angle; these only
// write the number). Written from the angle found at the start.
#pragma once

#include "engine/actions/Action.h"

namespace hd {

class RotateBy : public IntervalAction {
public:
    static RotateBy* create(float duration, float degrees);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    RotateBy() = default;
    float start_ = 0;
    float delta_ = 0;
};

// Turns to an angle the short way: the difference is brought into [-180, 180], so the node ends
// on an angle equal to the goal modulo 360 (start + difference).
class RotateTo : public RotateBy {
public:
    static RotateTo* create(float duration, float degrees);
    void startWithTarget(Node* target) override;

protected:
    RotateTo() = default;
    float to_ = 0;
};

}  // namespace hd
