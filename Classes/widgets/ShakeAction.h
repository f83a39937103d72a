// Jitters a node around the position it had when the action started, and puts it back there
// when the time is up (or the action is stopped early).
#pragma once

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

class ShakeAction : public hd::IntervalAction {
public:
    static ShakeAction* actionWithDuration(float duration, float strength);
    static ShakeAction* actionWithDuration(float duration, float strengthX, float strengthY);
    bool initWithDuration(float duration, float strengthX, float strengthY);

    void update(float t) override;
    void startWithTarget(hd::Node* target) override;
    void stop() override;

private:
    float startX_ = 0, startY_ = 0;
    hd::Vec2 startShift_;
    hd::Vec2 rest() const;
    float strengthX_ = 0, strengthY_ = 0;
};

// Uniform float between min and max from the C library's 48-bit generator.
float fgRangeRand(float min, float max);
