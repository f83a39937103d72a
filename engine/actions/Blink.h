// Blinks a node `times` times over the duration: in each blink the node is hidden for the first
// half and shown for the second. When the blink stops, finished or removed, the node's visibility
// goes back to what it was at the start. Code that wants the node hidden afterwards stops the blink
// first and hides it after.
#pragma once

#include "engine/actions/Action.h"

namespace hd {

class Blink : public IntervalAction {
public:
    static Blink* create(float duration, int times);
    void startWithTarget(Node* target) override;
    void update(float t) override;
    void stop() override;

protected:
    Blink() = default;
    int times_ = 1;
    bool wasVisible_ = true;
};

}  // namespace hd
