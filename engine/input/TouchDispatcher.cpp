/*
 * Routes one touch at a time to registered handlers: began asks them in sorted order and collects
 * the claimers, and moved, ended and cancelAll notify just those. Callbacks may remove handlers or
 * start another dispatch, so dispatching_ counts the nesting, removal merely marks an entry, and
 * marked entries are erased once the count is back at zero.
 */
#include "engine/input/TouchDispatcher.h"

#include <algorithm>

namespace hd {

void TouchDispatcher::addHandler(TouchHandler* h, int priority, bool swallows) {
    if (hasHandler(h)) return;
    Entry e{h, priority, swallows, nextSeq_++, false};
    // The new seq is the highest so far, so an entry goes behind its equals: with priorities -128,
    // 0, 0 and 5, a new 0 lands at index 3, just before the 5.
    auto at = std::upper_bound(handlers_.begin(), handlers_.end(), e, [](const Entry& a, const Entry& b) {
        return a.priority != b.priority ? a.priority < b.priority : a.seq < b.seq;
    });
    handlers_.insert(at, e);
}

void TouchDispatcher::removeHandler(TouchHandler* h) {
    for (auto& e : handlers_)
        if (e.handler == h) e.removed = true;
    // Taken out at once, even in mid-dispatch, so that moved, which rechecks claimed_ before each
    // call, skips a handler that an earlier callback removed.
    claimed_.erase(std::remove(claimed_.begin(), claimed_.end(), h), claimed_.end());
    if (!dispatching_) sweep();
}

bool TouchDispatcher::hasHandler(const TouchHandler* h) const {
    return std::any_of(handlers_.begin(), handlers_.end(),
                       [h](const Entry& e) { return e.handler == h && !e.removed; });
}

bool TouchDispatcher::claims(const TouchHandler* h) const {
    return active_ && std::find(claimed_.begin(), claimed_.end(), h) != claimed_.end();
}

void TouchDispatcher::began(TouchId id, Vec2 p) {
    // Done before touch_ is overwritten, so the old claimers get touchCancelled with the old
    // touch's last position.
    if (active_) cancelAll();
    active_ = true;
    touchId_ = id;
    touch_ = {p, p};
    claimed_.clear();
    ++dispatching_;
    // Handlers added by a handler's callback wait for the next touch.
    const std::size_t count = handlers_.size();
    for (std::size_t i = 0; i < count; ++i) {
        Entry e = handlers_[i];
        if (e.removed) continue;
        if (e.handler->touchBegan(touch_)) {
            if (!handlers_[i].removed) claimed_.push_back(e.handler);
            if (e.swallows) break;
        }
    }
    --dispatching_;
    if (!dispatching_) sweep();
}

void TouchDispatcher::moved(TouchId id, Vec2 p) {
    if (!active_ || id != touchId_) return;
    touch_.location = p;
    ++dispatching_;
    auto claimed = claimed_;
    for (TouchHandler* h : claimed)
        if (std::find(claimed_.begin(), claimed_.end(), h) != claimed_.end()) h->touchMoved(touch_);
    --dispatching_;
    if (!dispatching_) sweep();
}

void TouchDispatcher::ended(TouchId id, Vec2 p) {
    if (!active_ || id != touchId_) return;
    touch_.location = p;
    // Cleared before the callbacks, so a touch begun inside touchEnded starts afresh instead of
    // cancelling this one, and claims() already answers false.
    active_ = false;
    ++dispatching_;
    auto claimed = std::move(claimed_);
    claimed_.clear();
    for (TouchHandler* h : claimed)
        if (hasHandler(h)) h->touchEnded(touch_);
    --dispatching_;
    if (!dispatching_) sweep();
}

void TouchDispatcher::cancel(TouchId id) {
    if (active_ && id == touchId_) cancelAll();
}

void TouchDispatcher::cancelAll() {
    if (!active_) return;
    active_ = false;
    ++dispatching_;
    auto claimed = std::move(claimed_);
    claimed_.clear();
    for (TouchHandler* h : claimed)
        if (hasHandler(h)) h->touchCancelled(touch_);
    --dispatching_;
    if (!dispatching_) sweep();
}

void TouchDispatcher::sweep() {
    handlers_.erase(std::remove_if(handlers_.begin(), handlers_.end(), [](const Entry& e) { return e.removed; }),
                    handlers_.end());
}

}  // namespace hd
