// Keeps what the player does in a level or a survival run as a replay, so that any run can be
// watched again. The host tells it of every touch it gives the game and of every step; the
// recorder works out from what the screen shows which run is under way, which of its frames
// ran (none while the pause menu freezes it) and which taps reached it rather than a button.
//
// A run starts counting at the first step of its scene, as a replay plays it; just before that
// step the recorder gives it a seed of its own, drawn from the game's source, so that a fresh
// game on that seed (the replay's start) plays it the same. A run the player never tapped in is not kept; one
// he tapped in ends when its result has shown (passed, lost, caught) or when he leaves it (the
// pause menu, another screen, the host closing).
#pragma once

#include <functional>

#include "common/Replay.h"
#include "common/ResultSettle.h"
#include "engine/base/Ref.h"

namespace hd {
class Layer;
class TouchHandler;
}  // namespace hd

class RunRecorder {
public:
    using Sink = std::function<void(const Replay&)>;
    // sink receives every run that ends; it runs on the game's thread, between steps.
    explicit RunRecorder(Sink sink);
    ~RunRecorder();
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Right after the host handed the director the start of a touch (a click, a finger, Space):
    // a tap of the run when the run's own layer took it.
    void touchBegan();
    // Right before and right after every step of the director. beforeStep applies the scene
    // change the step would apply first (the director does the same at the start of a step),
    // so that a new run has its seed before any of it runs.
    void beforeStep();
    void afterStep();
    // The host is closing (or the page hiding for good): a run under way ends as left, and the
    // scene on show is not recorded again. Destroy the recorder before the director is reset.
    void finish();

private:
    void follow(hd::Layer* shown);
    void close(Replay::End how);

    Sink sink_;
    hd::RefPtr<hd::Layer> followed_;       // the GameScene or SurviveScene layer of the run
    hd::TouchHandler* tapTarget_ = nullptr;  // the layer of it that takes the jumps
    Replay replay_;
    // What the run came to once its result shows; after it, the run is kept a little longer.
    ResultSettle end_;
    bool tapped_ = false;
    bool closed_ = true;
};
