#include "widgets/ShakeAction.h"

#include <cstdlib>

#include "engine/scene/Node.h"

using namespace hd;

// lrand48 gives 0 to 2^31 - 1. With -5 and 5, a draw of 2^30 gives 0; the largest draws round up
// to 2^31 as floats, so max itself can come out.
float fgRangeRand(float min, float max) {
    float r = static_cast<float>(lrand48());
    return min + (max - min) * (r / 2147483648.0f);
}

ShakeAction* ShakeAction::actionWithDuration(float duration, float strength) {
    return actionWithDuration(duration, strength, strength);
}

ShakeAction* ShakeAction::actionWithDuration(float duration, float strengthX, float strengthY) {
    auto* a = makeAutoreleased<ShakeAction>();
    a->initWithDuration(duration, strengthX, strengthY);
    return a;
}

bool ShakeAction::initWithDuration(float duration, float strengthX, float strengthY) {
    if (!IntervalAction::initWithDuration(duration)) return false;
    strengthX_ = strengthX;
    strengthY_ = strengthY;
    return true;
}

void ShakeAction::startWithTarget(Node* target) {
    IntervalAction::startWithTarget(target);
    startX_ = target->getPositionX();
    startY_ = target->getPositionY();
    startShift_ = target->screenShiftApplied();
}

// A shake begun before its node reached the screen's corner (or while the screen changed) shakes
// about where the node is now, not where it was.
Vec2 ShakeAction::rest() const {
    const Vec2 moved = target_->screenShiftApplied() - startShift_;
    return {startX_ + moved.x, startY_ + moved.y};
}

void ShakeAction::update(float t) {
    (void)t;  // each frame's offset is drawn afresh; it neither adds up nor fades out
    float dx = fgRangeRand(-strengthX_, strengthX_);
    float dy = fgRangeRand(-strengthY_, strengthY_);
    const Vec2 at = rest();
    target_->setPosition(at.x + dx, at.y + dy);
}

void ShakeAction::stop() {
    if (target_) target_->setPosition(rest());
    IntervalAction::stop();
}
