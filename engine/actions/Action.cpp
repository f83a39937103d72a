#include "engine/actions/Action.h"

#include <algorithm>

namespace hd {
namespace {
// Frames of 1/60 s do not add up to exactly one second in floating point; without this slack
// a 1 s action would need a 61st step to finish.
constexpr double kFinishSlack = 1e-6;
}  // namespace

bool IntervalAction::initWithDuration(float d) {
    // A negative or NaN duration has no meaning; it runs as an instant action.
    if (!(d >= 0)) {
        duration_ = 0;
        return false;
    }
    duration_ = d;
    return true;
}

void IntervalAction::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    elapsed_ = 0;
    done_ = false;
}

float IntervalAction::step(float dt) {
    if (done_) return dt;
    elapsed_ += dt;
    const double d = duration_;
    done_ = elapsed_ >= d - kFinishSlack;
    // The last step writes t = 1 exactly, so a move lands on its end point even when the slack
    // finished it a hair early.
    float t = done_ ? 1.f : static_cast<float>(std::min(1.0, elapsed_ / d));
    update(t);
    return done_ ? static_cast<float>(std::max(0.0, elapsed_ - d)) : 0.f;
}

}  // namespace hd
