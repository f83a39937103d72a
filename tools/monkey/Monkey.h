// A seeded monkey that plays the game through the simulator's commands. Each event is one
// input a player or the system can give: a tap anywhere (a third of them on or near a button of
// the screen shown), the desktop's jump, Back, a trip to the background and back, a re-created
// surface of another size, a touch the system cancels, a wait, and now and then the known pass
// of a level, so its result screens are reached too. Back on the home menu ends the game; the
// monkey then starts it again on the same settings file, as a player would (every third start
// is a second player's, with every level open). It fails on a command the game answers with an
// error, a screen that no input has changed for 2,000 events, or memory that keeps growing (live
// engine objects always, resident memory on runs of 50,000 events or more without
// AddressSanitizer); a crash or a sanitizer report ends the process on its own. The same seed
// plays the same game.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <map>
#include <string>
#include <vector>

struct MonkeyOptions {
    uint64_t seed = 1;
    long long events = 10000;
    long long report = 0;          // a progress line every this many events; 0: only at the end
    std::ostream* out = nullptr;   // progress and failure lines; null: standard output
};

struct MonkeyResult {
    bool ok = false;
    std::string failure;                     // "FAILED at event N: why" when not ok
    std::map<std::string, long long> screens;  // events seen on each screen
    long long launches = 0;                  // times the game was started again
};

MonkeyResult runMonkey(const MonkeyOptions& options);

// Why samples of resident memory (kB) and of live engine objects, taken evenly over a run, show
// a rise that goes on past the warm-up; "" when they do not. Objects are judged by the medians
// of the run's fifths, resident memory (only when judgeRss is set) by the lowest sample of each,
// since it swings widely with the surface. The monkey judges objects as it goes and resident
// memory when the run is whole.
std::string memoryKeepsGrowing(const std::vector<long>& rssKb, const std::vector<long>& live, bool judgeRss = true);
