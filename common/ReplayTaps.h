// How a replay's taps are played, for every player of one (the simulator and its tools, the
// desktop and web hosts, a watched link): the taps listed at a frame go in just before that
// frame's step, several at one frame each in turn. One piece, so that the players cannot drift
// apart and a run watched in one place ends as it ends in another.
#pragma once

#include <cstddef>

#include "common/Replay.h"

// Where a playback stands in its replay's taps. It keeps no reference to the replay, so a host
// may hold one beside the replay it plays.
class ReplayTaps {
public:
    // Calls tap() once for each tap of `replay` at `frame`. Taps before `frame` are passed over
    // unfired: a playback that starts part way into a run skips the taps of the frames it missed.
    template <class Tap>
    void fireDue(const Replay& replay, int frame, Tap&& tap) {
        const auto& taps = replay.taps;
        while (next_ < taps.size() && taps[next_] < frame) ++next_;
        for (; next_ < taps.size() && taps[next_] == frame; ++next_) tap();
    }

private:
    std::size_t next_ = 0;  // the first tap not yet fired or passed over
};

// Plays frames [from, upTo) of `replay`: each frame's taps through tap(), then step(frame), which
// returns false to stop there (the game has ended). The frames before `from` have already run.
template <class Tap, class Step>
void playReplayFrames(const Replay& replay, int from, int upTo, Tap&& tap, Step&& step) {
    ReplayTaps taps;
    for (int f = from; f < upTo; ++f) {
        taps.fireDue(replay, f, tap);
        if (!step(f)) return;
    }
}
