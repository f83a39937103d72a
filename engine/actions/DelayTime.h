// Waits for its duration and changes nothing: the pause between the steps of a sequence.
#pragma once

#include "engine/actions/Action.h"

namespace hd {

class DelayTime : public IntervalAction {
public:
    static DelayTime* create(float duration);
    void update(float t) override { (void)t; }

protected:
    DelayTime() = default;
};

}  // namespace hd
