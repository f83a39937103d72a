// Searches, on the headless game, for the taps that pass one level with as few deaths as it can
// find, and turns them into a replay.
//
// A candidate is a list of tap frames played from the first frame of the level scene. Playing it
// ends at the first event the candidate has no answer to: the pass, a death with no tap after it,
// or the level waiting for a start tap. A death is answered by the taps that follow it, so
// deaths the search has "accepted" are simply those followed by a new start tap. Children of a
// candidate that died add a jump shortly before the death, move its last jump, or accept the
// death and start a new run; a beam of the candidates that got furthest is expanded each round,
// and the ones left over wait in a stash for when the beam runs dry.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "common/Replay.h"

namespace hd {
class Scene;
}

struct SolveOptions {
    int level = 1;
    uint64_t seed = 1;
    int maxDeaths = -1;           // <0: the level's lives minus one
    double timeLimitSeconds = 10;  // for the whole search, over every death budget
    int beamWidth = 8;
    std::string resources;        // asset folder; empty: the build's Resources/
    std::ostream* progress = nullptr;  // one line per round when set
    // A course built by the caller, played instead of level `level` (for trying the search on
    // courses of its own). Such a replay cannot be checked on a new simulator, so it is not.
    std::function<hd::Scene*()> makeCourse;
};

// How one candidate played out.
struct Outcome {
    enum class Kind { Passed, Died, Waiting, GameOver, TimedOut };
    Kind kind = Kind::TimedOut;
    int frame = 0;        // Passed: the frame whose step passed; Died: the frame whose step killed;
                          // Waiting: the first frame a start tap would be taken before
    int restartFrame = -1;  // Died: the first frame after it a start tap would be taken before
    float x = 0;          // hero x just before the event
    int deaths = 0;       // lives lost so far, the event's own included
    int acceptedDeaths = 0;  // lives lost before the last run began
    int lives = 0;
    int lifeCount = 0;
    std::vector<int> taps;        // the taps that acted (the others fell in the air or while busy)
    std::vector<bool> startTap;   // per acting tap: it started a run (not a jump)
    std::vector<uint8_t> ground;  // per frame up to the event: a tap before it would jump
    bool timed = false;           // something on the course moves by the clock, not by the hero
    int starsTaken = 0;           // help stars hidden by the end: each changes the course

    double score() const;
};

struct SolveResult {
    bool passed = false;
    Replay replay;
    int deaths = 0;
    int stars = 0;
    long trials = 0;
    double seconds = 0;
    std::string message;  // why it failed, when it did
};

class Simulator;

// Plays taps on level `level` from a fresh start with `seed` on the one simulator of the process.
// The same as a replay played on a new simulator built with that seed.
// makeCourse, when set, builds the scene to play instead.
Outcome playCandidate(Simulator& sim, int level, uint64_t seed, const std::vector<int>& taps, int frameCap,
                      const std::function<hd::Scene*()>& makeCourse = {});

// How many frames a replay that passes at `passFrame` needs for the result screen to have shown
// all its stars: 2 s to the result, 1 s to the first star, 0.5 s for each, 1 s to spare.
int framesForResult(int passFrame, int stars);

SolveResult solveLevel(const SolveOptions& options);
