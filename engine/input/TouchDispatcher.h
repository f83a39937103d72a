// One-touch input. Handlers are asked in order of priority (lower first), then of registration;
// a handler that claims a touch receives its moves and its end, and a swallowing one hides the
// touch from the handlers after it.
// Several fingers: each press is a touch of its own. A new finger's press cancels the touch held
// by an earlier one (what that one pressed is let go, nothing activates) and becomes the touch;
// the earlier finger's later moves and its lift are ignored. So a second thumb always taps,
// whatever the first one does, and handlers still see one touch at a time.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/base/Math.h"

namespace hd {

class Node;

// A host's name for one finger (or the mouse) for as long as it is down.
using TouchId = int64_t;
constexpr TouchId kPrimaryTouch = 0;  // hosts with one pointer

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

    void began(Vec2 p) { began(kPrimaryTouch, p); }
    void moved(Vec2 p) { moved(kPrimaryTouch, p); }
    void ended(Vec2 p) { ended(kPrimaryTouch, p); }
    void began(TouchId id, Vec2 p);
    void moved(TouchId id, Vec2 p);   // ignored unless id is the current touch
    void ended(TouchId id, Vec2 p);   // ignored unless id is the current touch
    void cancel(TouchId id);          // ignored unless id is the current touch
    void cancelAll();
    bool isTouching() const { return active_; }
    // Whether h claimed the touch under way (a host's recorder asks which layer a tap reached).
    bool claims(const TouchHandler* h) const;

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
    TouchId touchId_ = kPrimaryTouch;
    bool active_ = false;
    uint64_t nextSeq_ = 0;
    int dispatching_ = 0;
};

}  // namespace hd
