#include "engine/actions/CompositeActions.h"

#include <algorithm>

#include "engine/base/Log.h"

namespace hd {
namespace {
// A child that has been started and neither finished nor been stopped yet.
bool isRunning(const FiniteTimeAction* a) { return a->getTarget() != nullptr; }
}  // namespace

// ---- Sequence ----

Sequence* Sequence::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Sequence();
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;  // a factory that refused its arguments; the rest still runs
        s->children_.emplace_back(a);
        s->duration_ += a->getDuration();
    }
    s->autorelease();
    return s;
}

void Sequence::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    current_ = 0;
    done_ = false;
    if (!children_.empty()) children_[0]->startWithTarget(target);
}

void Sequence::stop() {
    if (current_ < children_.size() && isRunning(children_[current_])) children_[current_]->stop();
    FiniteTimeAction::stop();
}

float Sequence::step(float dt) {
    if (done_) return dt;
    float left = dt;
    while (current_ < children_.size()) {
        FiniteTimeAction* child = children_[current_];
        left = child->step(left);
        if (!target_) return 0;  // the child's callback stopped this sequence
        if (!child->isDone()) return 0;
        child->stop();
        if (!target_) return 0;
        if (++current_ < children_.size()) children_[current_]->startWithTarget(target_);
    }
    done_ = true;
    return left;
}

// ---- Spawn ----

Spawn* Spawn::create(std::initializer_list<FiniteTimeAction*> actions) {
    auto* s = new Spawn();
    for (FiniteTimeAction* a : actions) {
        if (!a) continue;
        s->children_.emplace_back(a);
        s->duration_ = std::max(s->duration_, a->getDuration());
    }
    s->autorelease();
    return s;
}

void Spawn::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    done_ = false;
    for (auto& c : children_) c->startWithTarget(target);
}

void Spawn::stop() {
    for (auto& c : children_)
        if (isRunning(c)) c->stop();
    FiniteTimeAction::stop();
}

float Spawn::step(float dt) {
    if (done_) return dt;
    float left = dt;  // children finished in an earlier step used none of this one
    bool allDone = true;
    for (auto& c : children_) {
        if (c->isDone()) continue;
        float childLeft = c->step(dt);
        if (!target_) return 0;
        if (!c->isDone()) {
            allDone = false;
            continue;
        }
        c->stop();
        if (!target_) return 0;
        left = std::min(left, childLeft);
    }
    if (!allDone) return 0;
    done_ = true;
    return left;
}

// ---- Repeat ----

Repeat* Repeat::create(FiniteTimeAction* action, int times) {
    if (!action) {
        logLine("Repeat: no action given (did its factory fail?); nothing to repeat.");
        return nullptr;
    }
    auto* r = new Repeat();
    r->inner_ = action;
    r->times_ = times;
    r->duration_ = action->getDuration() * static_cast<float>(std::max(times, 0));
    r->autorelease();
    return r;
}

void Repeat::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    count_ = 0;
    done_ = false;
    if (times_ > 0) inner_->startWithTarget(target);
}

void Repeat::stop() {
    if (isRunning(inner_)) inner_->stop();
    FiniteTimeAction::stop();
}

float Repeat::step(float dt) {
    if (done_) return dt;
    if (times_ <= 0) {
        done_ = true;
        return dt;
    }
    float left = dt;
    for (;;) {
        left = inner_->step(left);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        inner_->stop();
        if (!target_) return 0;
        if (++count_ >= times_) {
            done_ = true;
            return left;
        }
        inner_->startWithTarget(target_);
    }
}

// ---- RepeatForever ----

RepeatForever* RepeatForever::create(FiniteTimeAction* action) {
    if (!action) {
        logLine("RepeatForever: no action given (did its factory fail?); nothing to repeat.");
        return nullptr;
    }
    if (!(action->getDuration() > 0)) {
        logLine("RepeatForever: the action has no duration; it would loop forever within one frame. "
                "Give it a duration (add a DelayTime), or run it once.");
        return nullptr;
    }
    auto* r = new RepeatForever();
    r->inner_ = action;
    r->autorelease();
    return r;
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    inner_->startWithTarget(target);
}

void RepeatForever::stop() {
    if (isRunning(inner_)) inner_->stop();
    Action::stop();
}

float RepeatForever::step(float dt) {
    float left = dt;
    for (;;) {
        const float before = left;
        left = inner_->step(before);
        if (!target_) return 0;
        if (!inner_->isDone()) return 0;
        inner_->stop();
        if (!target_) return 0;
        inner_->startWithTarget(target_);
        // Go round again with the rest of the frame. A round that used no time (a duration below
        // the finishing slack) would never end the frame, so the next round waits for the next one;
        // so does a round after a zero rest, once it has taken its start values and fired any
        // call at its head.
        if (before <= 0 || left >= before) return 0;
    }
}

}  // namespace hd
