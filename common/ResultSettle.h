// When a run of a level or of the survival run has come to its end for the one who watches it:
// its result has shown and played on a little (a level's until its verdict is up and its last
// star and unlock banner have zoomed in, the survival run's for a second of its result panel).
// The recorder ends a kept run there, and a watched replay or link ends there too, so that the
// watch of a link stops where the watch of the kept run it came from stops.
#pragma once

#include "common/Replay.h"

namespace hd {
class Layer;
}

class ResultSettle {
public:
    // A level plays on at most this long after its result appears; a verdict shortens it.
    static constexpr int kMostSettleFrames = 6 * 60;
    static constexpr int kAfterVerdictFrames = 45;
    static constexpr int kSurvivalSettleFrames = 60;

    // After every step of the run, with its layer (GameScene or SurviveScene) on screen. True on
    // the step its result has played out; from the step its result appears, result() says what
    // it came to.
    bool afterStep(hd::Layer* run);
    Replay::End result() const { return result_; }
    // With Passed: the stars the result screen gives.
    int stars() const { return stars_; }
    void reset() { *this = ResultSettle{}; }

private:
    Replay::End result_ = Replay::End::Unknown;
    int stars_ = 0;
    int framesLeft_ = 0;
};
