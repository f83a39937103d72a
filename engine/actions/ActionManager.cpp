/*
 * Steps actions grouped by target, with one entry per target that is reached through both an
 * ordered list and a map. A removal only empties the action's slot; sweep() later erases empty
 * slots and frees entries left with no actions. During update() the sweep waits until the pass is
 * over, so indexes and entry pointers stay valid while callbacks add or remove actions.
 */
#include "engine/actions/ActionManager.h"

#include <algorithm>

#include "engine/actions/Action.h"

namespace hd {

ActionManager::~ActionManager() {
    for (Entry* e : entries_) delete e;
}

ActionManager::Entry* ActionManager::find(const Node* target) const {
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// The paused argument counts only when the target has no entry yet; otherwise the existing entry's
// state stands.
void ActionManager::addAction(Action* action, Node* target, bool paused) {
    if (!action || !target) return;
    Entry* e = find(target);
    if (!e) {
        e = new Entry;
        e->target = target;
        e->paused = paused;
        entries_.push_back(e);
        byTarget_[target] = e;
    }
    e->actions.emplace_back(action);
    action->startWithTarget(target);
}

void ActionManager::removeAction(Action* action) {
    if (!action) return;
    for (Entry* e : entries_) {
        for (auto& a : e->actions) {
            if (a.get() == action) {
                RefPtr<Action> keep = a;  // stop() may run code that looks at the action
                a.reset();
                dirty_ = true;
                if (keep->getTarget()) keep->stop();
                if (!updating_) sweep();
                return;
            }
        }
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target) {
    Entry* e = find(target);
    if (!e) return;
    // Take them out first: stopping one may start or stop others.
    std::vector<RefPtr<Action>> stopping;
    for (auto& a : e->actions)
        if (a) stopping.push_back(std::move(a));
    for (auto& a : e->actions) a.reset();
    dirty_ = true;
    for (auto& a : stopping)
        if (a->getTarget()) a->stop();
    if (!updating_) sweep();
}

void ActionManager::removeActionByTag(int tag, Node* target) {
    Entry* e = find(target);
    if (!e) return;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) {
            removeAction(a.get());
            return;
        }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const {
    Entry* e = find(target);
    if (!e) return nullptr;
    for (auto& a : e->actions)
        if (a && a->getTag() == tag) return a.get();
    return nullptr;
}

int ActionManager::numberOfRunningActions(const Node* target) const {
    Entry* e = find(target);
    if (!e) return 0;
    return static_cast<int>(std::count_if(e->actions.begin(), e->actions.end(), [](auto& a) { return a; }));
}

// The flag lives in the entry, so pausing a target that has no actions does nothing, and an action
// added later follows its own paused argument.
void ActionManager::pauseTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = true;
}

void ActionManager::resumeTarget(Node* target) {
    if (Entry* e = find(target)) e->paused = false;
}

void ActionManager::update(float dt) {
    updating_ = true;
    // Walk only what existed when the pass began; newcomers start on the next frame.
    const std::size_t entryCount = entries_.size();
    // Indexes rather than iterators, because addAction() called from a callback can grow either
    // vector and move its storage.
    for (std::size_t i = 0; i < entryCount; ++i) {
        Entry* e = entries_[i];
        if (e->paused || !e->target) continue;
        const std::size_t actionCount = e->actions.size();
        for (std::size_t j = 0; j < actionCount; ++j) {
            if (e->paused) break;  // a callback froze this target
            Action* a = e->actions[j].get();
            if (!a) continue;
            // Holds the action through its own step, even when a callback empties the slot that
            // owned it.
            RefPtr<Action> keep(a);
            a->step(dt);
            // A callback may have removed this action already; its slot is then null and stop()
            // has run, so it must not run again.
            if (a->isDone() && e->actions[j].get() == a) {
                e->actions[j].reset();
                dirty_ = true;
                if (a->getTarget()) a->stop();
            }
        }
    }
    updating_ = false;
    if (dirty_) sweep();
}

void ActionManager::sweep() {
    dirty_ = false;
    for (Entry* e : entries_)
        e->actions.erase(std::remove_if(e->actions.begin(), e->actions.end(), [](auto& a) { return !a; }),
                         e->actions.end());
    // Stable, so the surviving targets keep their step order. Entries from keep onwards have no
    // actions left; each leaves the map before it is freed, since the map holds the same pointer.
    auto keep = std::stable_partition(entries_.begin(), entries_.end(), [](Entry* e) { return !e->actions.empty(); });
    for (auto it = keep; it != entries_.end(); ++it) {
        byTarget_.erase((*it)->target);
        delete *it;
    }
    entries_.erase(keep, entries_.end());
}

}  // namespace hd
