// Actions made of actions. Time a child does not use goes on to the next child (or the next round)
// in the same step, so a (move, call back) pair calls back on the tick the move ends however the
// frames are sliced. A child takes its start values when it becomes current. Stopping a composite
// stops its running children; if a child's callback stops the composite, nothing after it runs.
#pragma once

#include <concepts>
#include <initializer_list>
#include <vector>

#include "engine/actions/Action.h"

namespace hd {

// Runs its children one after the other.
class Sequence : public FiniteTimeAction {
public:
    static Sequence* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
        requires(std::convertible_to<A*, FiniteTimeAction*> && ...)
    static Sequence* create(A*... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    float step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    Sequence() = default;

private:
    std::vector<RefPtr<FiniteTimeAction>> children_;
    std::size_t current_ = 0;
    bool done_ = false;
};

// Runs its children side by side; done when all are, and hands on the time that the child
// finishing last did not use.
class Spawn : public FiniteTimeAction {
public:
    static Spawn* create(std::initializer_list<FiniteTimeAction*> actions);
    template <class... A>
        requires(std::convertible_to<A*, FiniteTimeAction*> && ...)
    static Spawn* create(A*... actions) {
        return create({static_cast<FiniteTimeAction*>(actions)...});
    }

    void startWithTarget(Node* target) override;
    void stop() override;
    float step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    Spawn() = default;

private:
    std::vector<RefPtr<FiniteTimeAction>> children_;
    bool done_ = false;
};

// Runs an action `times` times in a row, restarting it (with fresh start values) each round.
class Repeat : public FiniteTimeAction {
public:
    // Null when no action is given.
    static Repeat* create(FiniteTimeAction* action, int times);

    void startWithTarget(Node* target) override;
    void stop() override;
    float step(float dt) override;
    bool isDone() const override { return done_; }

protected:
    Repeat() = default;

private:
    RefPtr<FiniteTimeAction> inner_;
    int times_ = 1;
    int count_ = 0;
    bool done_ = false;
};

// Runs an action over and over until it is stopped. An action with no duration is refused
// (create logs why and returns null; running null on a node does nothing): it would have to
// loop forever within one frame.
class RepeatForever : public Action {
public:
    static RepeatForever* create(FiniteTimeAction* action);

    void startWithTarget(Node* target) override;
    void stop() override;
    float step(float dt) override;
    bool isDone() const override { return false; }

protected:
    RepeatForever() = default;

private:
    RefPtr<FiniteTimeAction> inner_;
};

}  // namespace hd
