#include "engine/actions/Blink.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace hd {

Blink* Blink::create(float duration, int times) {
    auto* a = new Blink();
    a->initWithDuration(duration);
    a->times_ = times;
    a->autorelease();
    return a;
}

void Blink::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    wasVisible_ = target->isVisible();
}

void Blink::update(float t) {
    // No blinks asked for: leave the node as it is rather than divide by zero.
    if (!target_ || times_ < 1) return;
    const float slice = 1.f / static_cast<float>(times_);
    target_->setVisible(std::fmod(t, slice) > slice / 2);
}

void Blink::stop() {
    if (target_) target_->setVisible(wasVisible_);
    IntervalAction::stop();
}

}  // namespace hd
