// Base classes of timed actions. An action is stepped once a frame by the ActionManager until it
// is done. step() returns the time it did not use, so a sequence hands the rest of a frame to its
// next action and a (move, call back) pair fires on the same tick however the frames are sliced.
#pragma once

#include "engine/base/Ref.h"

namespace hd {

class Node;

class Action : public Ref {
public:
    // Called when the action is run on a target (or restarted by a sequence or repeat).
    // Overrides call the base first, then read their start values from the target.
    virtual void startWithTarget(Node* target) { target_ = target; }
    // Called once when the action ends or is removed. It must not be stepped again afterwards.
    virtual void stop() { target_ = nullptr; }
    // Advances by dt seconds and returns the part of dt left over after the action finished
    // (0 while it is still running).
    virtual float step(float dt) = 0;
    virtual bool isDone() const = 0;

    Node* getTarget() const { return target_; }
    int getTag() const { return tag_; }
    void setTag(int t) { tag_ = t; }

protected:
    Node* target_ = nullptr;
    int tag_ = -1;
};

// An action with a fixed duration (0 for instant ones).
class FiniteTimeAction : public Action {
public:
    float getDuration() const { return duration_; }

protected:
    float duration_ = 0;
};

// An action that runs over a duration and writes its target from a fraction t in [0, 1].
// A zero-length one runs update(1) on its first step and uses no time.
class IntervalAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    float step(float dt) override;
    bool isDone() const override { return done_; }
    // Writes the target for the fraction t of the duration (t = 1 at the end).
    virtual void update(float t) = 0;
    float getElapsed() const { return static_cast<float>(elapsed_); }

protected:
    bool initWithDuration(float d);

private:
    double elapsed_ = 0;
    bool done_ = false;
};

}  // namespace hd
