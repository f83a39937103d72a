// Actions that do one thing on their first step and take no time, so inside a sequence they run
// in the same step as the action before them.
#pragma once

#include <functional>

#include "engine/actions/Action.h"
#include "engine/base/Math.h"

namespace hd {

class InstantAction : public FiniteTimeAction {
public:
    void startWithTarget(Node* target) override;
    // Runs execute() once and returns the whole dt.
    float step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    // Does the action's one thing. It may stop this action or remove the target (the target
    // stays alive until the end of the frame); it must not touch target_ after doing so.
    virtual void execute() = 0;

private:
    bool done_ = false;
};

// Calls a function once.
class CallFunc : public InstantAction {
public:
    static CallFunc* create(std::function<void()> fn);

protected:
    CallFunc() = default;
    void execute() override;
    std::function<void()> fn_;
};

// Removes the target from its parent with cleanup: its actions and timers stop, and it is
// destroyed at the end of the frame unless someone else holds it.
class RemoveSelf : public InstantAction {
public:
    static RemoveSelf* create();

protected:
    RemoveSelf() = default;
    void execute() override;
};

class Show : public InstantAction {
public:
    static Show* create();

protected:
    Show() = default;
    void execute() override;
};

class Hide : public InstantAction {
public:
    static Hide* create();

protected:
    Hide() = default;
    void execute() override;
};

// Puts the target at a point.
class Place : public InstantAction {
public:
    static Place* create(Vec2 position);

protected:
    Place() = default;
    void execute() override;
    Vec2 position_;
};

}  // namespace hd
