/*
 * Moves a node along a straight line with a hop added to y, computed afresh from t and the start
 * position at each update. startWithTarget must run before update, since it records that start.
 */
#include "engine/actions/JumpActions.h"

#include <cmath>

#include "engine/scene/Node.h"

namespace hd {

JumpBy* JumpBy::create(float duration, Vec2 delta, float height, int jumps) {
    auto* a = new JumpBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->height_ = height;
    a->jumps_ = jumps;
    a->autorelease();
    return a;
}

void JumpBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}

void JumpBy::update(float t) {
    if (!target_) return;
    // With 2 jumps, t = 0.25 gives f = 0.5 and a lift of the full height; at t = 1 f wraps to 0,
    // so no lift remains.
    const float f = std::fmod(t * static_cast<float>(jumps_), 1.f);
    const float lift = height_ * 4 * f * (1 - f);
    target_->setPosition(start_ + Vec2(delta_.x * t, delta_.y * t + lift));
}

JumpTo* JumpTo::create(float duration, Vec2 to, float height, int jumps) {
    auto* a = new JumpTo();
    a->initWithDuration(duration);
    a->to_ = to;
    a->height_ = height;
    a->jumps_ = jumps;
    a->autorelease();
    return a;
}

void JumpTo::startWithTarget(Node* target) {
    JumpBy::startWithTarget(target);
    delta_ = to_ - start_;
}

void JumpTo::update(float t) {
    if (t >= 1 && target_) {
        target_->setPosition(to_);
        return;
    }
    JumpBy::update(t);
}

}  // namespace hd
