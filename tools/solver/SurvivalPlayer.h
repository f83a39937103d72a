// The survival autoplayer: plays the real run on the headless game, jumping what it can, and
// turns its taps into a replay.
//
// It plans one group of bricks at a time. When the hero is on the ground and a brick on the
// running line comes within reach, it tries every take-off frame for one jump (and, when no
// single jump clears the group, pairs of jumps) on copies of the running game: each copy is a
// forked child process that plays the plan on from the very same state and reports the first
// frame on which the hero was hit. The plan that clears the group is played for real; when
// none does, the one that is hit latest, and the hit is recorded as one that no plan of one or
// two jumps could avoid from there.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>
#include <vector>

#include "common/Replay.h"

struct SurvivalOptions {
    uint64_t seed = 1;
    double minutes = 5;                // game time the run may last at most
    std::string resources;             // asset folder; empty: the build's Resources/
    std::ostream* progress = nullptr;  // a line per hit when set
};

// One brick the hero ran into.
struct SurvivalHit {
    int frame = 0;          // the step that hit
    float metres = 0;       // the distance label's value then
    float speed = 0;        // the hero's runSpeed just before
    bool searched = false;  // the planner had looked for a way over this group
    bool avoidable = false; // some plan it tried cleared the group, yet the hero was hit
    int plansTried = 0;
    std::string group;      // the bricks of the group, relative to the hero when planned
};

struct SurvivalResult {
    Replay replay;
    float distance = 0;      // metres, as the result screen shows them (the last tick)
    bool caught = false;     // false: the time limit ended the run
    int frames = 0;
    std::vector<SurvivalHit> hits;
    long plansTried = 0;
    double seconds = 0;      // wall time
    bool replayChecked = false;  // the replay, played on a new simulator, reached the same state
    float replayDistance = 0;
};

SurvivalResult playSurvival(const SurvivalOptions& options);

// `hopdash_solve survival --seed N [--minutes M] [--resources DIR] [--quiet]`: plays one run,
// prints its replay and the distance (stdout), the hits and a summary (stderr).
int survivalMain(int argc, char** argv);
