// One-touch input. Handlers are asked in order of priority (lower first), then of registration;
// a handler that claims a touch receives its moves and its end, and a swallowing one hides the
// touch from the handlers after it.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace hd {

class Node;

struct Touch {
    Vec2 location;      // design coordinates
    Vec2 start;         // where it began
};

class TouchHandler {
public:
    virtual ~TouchHandler() = default;
    // Return true to claim the touch.
    virtual bool touchBegan(const Touch& t) = 0;
    virtual void touchMoved(const Touch& t) { (void)t; }
    virtual void touchEnded(const Touch& t) { (void)t; }
    virtual void touchCancelled(const Touch& t) { touchEnded(t); }
};

class TouchDispatcher {
public:
    static constexpr int kMenuPriority = -128;  // menus take touches before layers at 0

    void addHandler(TouchHandler* h, int priority, bool swallows);
    void removeHandler(TouchHandler* h);
    bool hasHandler(const TouchHandler* h) const;

    void began(Vec2 p);
    void moved(Vec2 p);
    void ended(Vec2 p);
    void cancelAll();
    bool isTouching() const { return active_; }

private:
    struct Entry {
        TouchHandler* handler;
        int priority;
        bool swallows;
        uint64_t seq;
        bool removed;
    };
    void sweep();

    std::vector<Entry> handlers_;     // kept sorted by (priority, seq)
    std::vector<TouchHandler*> claimed_;
    Touch touch_;
    bool active_ = false;
    uint64_t nextSeq_ = 0;
    int dispatching_ = 0;
};

}  // namespace hd
