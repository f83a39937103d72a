// Per-frame callbacks and repeating timers. Callbacks of one frame run in a stable order: the
// per-frame updates in the order they were scheduled, then the timers by the moment in the frame
// at which they fell due and, at the same moment, in the order they were scheduled.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace hd {

class Node;

class Scheduler {
public:
    // node->update(dt) once a frame.
    void scheduleUpdate(Node* target, bool paused);
    void unscheduleUpdate(Node* target);
    // fn(interval) every interval seconds (the first call one interval from now); an interval of
    // 0 means once a frame with the frame's dt. Scheduling an existing key replaces it.
    void schedule(Node* target, const std::string& key, std::function<void(float)> fn, float interval,
                  bool paused);
    void unschedule(Node* target, const std::string& key);
    void unscheduleAll(Node* target);
    void pauseTarget(Node* target);
    void resumeTarget(Node* target);
    bool isScheduled(const Node* target, const std::string& key) const;

    void update(float dt);

private:
    struct Updater {
        Node* target;
        bool paused;
        bool removed;
    };
    struct Timer {
        Node* target;
        std::string key;
        std::function<void(float)> fn;
        double interval;
        double left;  // time until the next call
        uint64_t seq;
        bool paused;
        bool removed;
    };
    void sweep();

    std::vector<Updater> updaters_;
    std::vector<std::unique_ptr<Timer>> timers_;  // stable addresses while callbacks add timers
    uint64_t nextSeq_ = 0;
    bool updating_ = false;
    bool dirty_ = false;
};

}  // namespace hd
