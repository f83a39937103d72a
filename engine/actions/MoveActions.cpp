/*
 * Slides a node by an offset scaled with t, added to the position recorded in startWithTarget. The
 * goal form turns its point into such an offset at each start, so a restarted action measures
 * again from the new position.
 */
#include "engine/actions/MoveActions.h"

#include "engine/scene/Node.h"

namespace hd {

MoveBy* MoveBy::create(float duration, Vec2 delta) {
    auto* a = new MoveBy();
    a->initWithDuration(duration);
    a->delta_ = delta;
    a->autorelease();
    return a;
}

void MoveBy::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    start_ = target->getPosition();
}

void MoveBy::update(float t) {
    if (target_) target_->setPosition(start_ + delta_ * t);
}

MoveTo* MoveTo::create(float duration, Vec2 to) {
    auto* a = new MoveTo();
    a->initWithDuration(duration);
    a->to_ = to;
    a->autorelease();
    return a;
}

void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Needs start_, which the base call has just filled.
    delta_ = to_ - start_;
}

void MoveTo::update(float t) {
    if (t >= 1 && target_) {
        target_->setPosition(to_);
        return;
    }
    MoveBy::update(t);
}

}  // namespace hd
