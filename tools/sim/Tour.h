// The headless tour that `./hopdash play` shows when there is no display: the game played as a
// new player would, through the simulator, from the home menu to a survival run.
#pragma once

#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Replay.h"

class Simulator;

struct TourStop {
    std::string name;     // also the still's file name: "01-home" ... 
    nlohmann::json state;
};

struct TourOptions {
    std::string dir;          // pictures go to dir/frames (every frameEvery steps) and dir/stills; "" for none
    int frameEvery = 8;       // frames start at the first still, which is also the first frame
    Replay levelPass;         // the taps that pass level 1
    Replay survivalRun;       // taps of a survival run, followed for its first seconds
};

// Home menu, level select, level 1 passed with the replay's taps, its result screen with stars
// and unlock, the level list again, then a survival run until the T-rex catches the hero. One
// stop (and one still) per screen; the simulator must be fresh (new store, home menu showing).
std::vector<TourStop> playTour(Simulator& sim, const TourOptions& options);

// One run on its own, for `./hopdash play --level N` or `--survival` without a display: the
// replay's level (or survival run) from its first frame, played with its taps. A level stops at
// its start, with the hero in the air and on its result; the survival run at its start, 12 s
// in (after which it jumps no more) and when the T-rex has caught the hero. The options'
// replays are not used.
std::vector<TourStop> playRun(Simulator& sim, const TourOptions& options, const Replay& run);
