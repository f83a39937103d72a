// Steps every running action once a frame. Adding or removing actions from inside a step is safe:
// removed ones are skipped, added ones start on the next frame.
#pragma once

#include <unordered_map>
#include <vector>

#include "engine/base/Ref.h"

namespace hd {

class Action;
class Node;

class ActionManager {
public:
    ~ActionManager();
    void addAction(Action* action, Node* target, bool paused);
    void removeAction(Action* action);
    void removeAllActionsFromTarget(Node* target);
    void removeActionByTag(int tag, Node* target);
    Action* getActionByTag(int tag, const Node* target) const;
    int numberOfRunningActions(const Node* target) const;
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    void update(float dt);

private:
    struct Entry {
        Node* target = nullptr;
        std::vector<RefPtr<Action>> actions;  // null slots are removed actions, swept later
        bool paused = false;
    };
    Entry* find(const Node* target) const;
    void sweep();

    std::vector<Entry*> entries_;              // in order of first use, for a stable step order
    std::unordered_map<const Node*, Entry*> byTarget_;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace hd
