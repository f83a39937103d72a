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
    int frameEvery = 8;
    Replay levelPass;         // the taps that pass level 1
    Replay survivalRun;       // taps of a survival run, followed for its first seconds
};

// Home menu, level select, level 1 passed with the replay's taps, its result screen with stars
// and unlock, the level list again, then a survival run until the T-rex catches the hero. One
// stop (and one still) per screen; the simulator must be fresh (new store, home menu showing).
std::vector<TourStop> playTour(Simulator& sim, const TourOptions& options);
