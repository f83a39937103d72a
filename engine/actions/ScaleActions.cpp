/*
 * Interpolates a node's x and y scale between the values read at the start and the end values. The
 * multiplying form only computes those end values when it starts, then leaves every update to the
 * base class.
 */
#include "engine/actions/ScaleActions.h"

#include "engine/scene/Node.h"

namespace hd {

ScaleTo* ScaleTo::create(float duration, float s) { return create(duration, s, s); }

ScaleTo* ScaleTo::create(float duration, float sx, float sy) {
    auto* a = new ScaleTo();
    a->initWithDuration(duration);
    a->endX_ = sx;
    a->endY_ = sy;
    a->autorelease();
    return a;
}

void ScaleTo::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getScaleX();
    startY_ = target->getScaleY();
}

void ScaleTo::update(float t) {
    if (!target_) return;
    // From 1 to 3, t = 0.25 gives 1.5; each axis is worked out on its own.
    const float x = startX_ + (endX_ - startX_) * t;
    const float y = startY_ + (endY_ - startY_) * t;
    // A uniform scale goes through setScale, which node classes may override.
    if (x == y) {
        target_->setScale(x);
    } else {
        target_->setScaleX(x);
        target_->setScaleY(y);
    }
}

ScaleBy* ScaleBy::create(float duration, float s) { return create(duration, s, s); }

ScaleBy* ScaleBy::create(float duration, float sx, float sy) {
    auto* a = new ScaleBy();
    a->initWithDuration(duration);
    a->byX_ = sx;
    a->byY_ = sy;
    a->autorelease();
    return a;
}

void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // The base call must come first, as it reads the start scale. A start of 2 and a factor of 1.5
    // end at 3, and running the action again multiplies again.
    endX_ = startX_ * byX_;
    endY_ = startY_ * byY_;
}

}  // namespace hd
