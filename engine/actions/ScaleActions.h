// Scales over a duration, written from the scale found at the start.
#pragma once

#include "engine/actions/Action.h"

namespace hd {

// Scales to fixed factors on x and y.
class ScaleTo : public IntervalAction {
public:
    static ScaleTo* create(float duration, float s);
    static ScaleTo* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;
    void update(float t) override;

protected:
    ScaleTo() = default;
    float startX_ = 1, startY_ = 1;
    float endX_ = 1, endY_ = 1;
};

// Multiplies the scale found at the start by the factors.
class ScaleBy : public ScaleTo {
public:
    static ScaleBy* create(float duration, float s);
    static ScaleBy* create(float duration, float sx, float sy);
    void startWithTarget(Node* target) override;

protected:
    ScaleBy() = default;
    float byX_ = 1, byY_ = 1;
};

}  // namespace hd
