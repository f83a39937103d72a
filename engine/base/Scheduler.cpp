#include "engine/base/Scheduler.h"

#include <algorithm>

#include "engine/scene/Node.h"

namespace hd {
namespace {
// Timers falling due within this much of each other count as the same moment, so that rounding
// in repeated subtraction never decides their order: the order they were scheduled does.
constexpr double kSameMoment = 1e-7;
}  // namespace

void Scheduler::scheduleUpdate(Node* target, bool paused) {
    for (auto& u : updaters_)
        if (u.target == target && !u.removed) return;
    updaters_.push_back({target, paused, false});
}

void Scheduler::unscheduleUpdate(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target && !u.removed) {
            u.removed = true;
            dirty_ = true;
        }
    if (!updating_) sweep();
}

void Scheduler::schedule(Node* target, const std::string& key, std::function<void(float)> fn, float interval,
                         bool paused) {
    unschedule(target, key);
    auto t = std::make_unique<Timer>();
    t->target = target;
    t->key = key;
    t->fn = std::move(fn);
    t->interval = interval;
    t->left = interval;
    t->seq = nextSeq_++;
    t->paused = paused;
    t->removed = false;
    timers_.push_back(std::move(t));
}

void Scheduler::unschedule(Node* target, const std::string& key) {
    for (auto& t : timers_)
        if (t->target == target && t->key == key && !t->removed) {
            t->removed = true;
            dirty_ = true;
        }
    if (!updating_) sweep();
}

void Scheduler::unscheduleAll(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target) u.removed = true;
    for (auto& t : timers_)
        if (t->target == target) t->removed = true;
    dirty_ = true;
    if (!updating_) sweep();
}

void Scheduler::pauseTarget(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target) u.paused = true;
    for (auto& t : timers_)
        if (t->target == target) t->paused = true;
}

void Scheduler::resumeTarget(Node* target) {
    for (auto& u : updaters_)
        if (u.target == target) u.paused = false;
    for (auto& t : timers_)
        if (t->target == target) t->paused = false;
}

bool Scheduler::isScheduled(const Node* target, const std::string& key) const {
    for (auto& t : timers_)
        if (t->target == target && t->key == key && !t->removed) return true;
    return false;
}

void Scheduler::update(float dt) {
    updating_ = true;
    // Timers scheduled by this frame's callbacks start counting on the next frame.
    const std::size_t timerCount = timers_.size();
    // Per-frame updates, in the order they were scheduled; newcomers wait for the next frame.
    const std::size_t updaterCount = updaters_.size();
    for (std::size_t i = 0; i < updaterCount; ++i) {
        Updater u = updaters_[i];
        if (!u.paused && !u.removed) u.target->update(dt);
    }

    // Timers: everything that falls due within this frame, earliest first.
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer& t = *timers_[i];
        if (!t.paused && !t.removed) t.left -= dt;
    }
    for (;;) {
        Timer* next = nullptr;
        for (std::size_t i = 0; i < timerCount; ++i) {
            Timer* t = timers_[i].get();
            if (t->paused || t->removed || t->left > kSameMoment) continue;
            if (!next || t->left < next->left - kSameMoment ||
                (t->left <= next->left + kSameMoment && t->seq < next->seq))
                next = t;
        }
        if (!next) break;
        // An interval of 0 means every frame: once per frame, not forever.
        next->left += next->interval > 0 ? next->interval : dt + 1;
        float arg = next->interval > 0 ? static_cast<float>(next->interval) : dt;
        next->fn(arg);
    }
    for (std::size_t i = 0; i < timerCount; ++i) {
        Timer& t = *timers_[i];
        if (t.interval <= 0 && t.left > 0) t.left = 0;
    }
    updating_ = false;
    if (dirty_) sweep();
}

void Scheduler::sweep() {
    dirty_ = false;
    updaters_.erase(std::remove_if(updaters_.begin(), updaters_.end(), [](auto& u) { return u.removed; }),
                    updaters_.end());
    timers_.erase(std::remove_if(timers_.begin(), timers_.end(), [](auto& t) { return t->removed; }),
                  timers_.end());
}

}  // namespace hd
