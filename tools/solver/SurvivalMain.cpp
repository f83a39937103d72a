// The command line of the survival autoplayer (hopdash_solve survival ...).
#include <cstdio>
#include <iostream>
#include <string>

#include "tools/solver/SurvivalPlayer.h"

namespace {

// Returns 2 so that callers can end with `return usage()`; --help takes the same way out. The text
// goes to stderr because stdout carries the replay.
int usage() {
    std::cerr << "usage: hopdash_solve survival [--seed N] [--minutes M] [--resources DIR] [--quiet]\n"
                 "  plays a survival run, jumping what it can, for at most M minutes of game time (default 5)\n";
    return 2;
}

// Counts 60 frames to the second and drops the remainder: 5430 frames are 90 s, giving "1:30".
// Minutes run on past 59.
std::string clock(int frames) {
    int seconds = frames / 60;
    char text[32];
    std::snprintf(text, sizeof text, "%d:%02d", seconds / 60, seconds % 60);
    return text;
}

}  // namespace

int survivalMain(int argc, char** argv) {
    SurvivalOptions options;
    options.progress = &std::cerr;
    // argv[1] is the word `survival`, so options start at 2.
    for (int i = 2; i < argc; ++i) {
        std::string a = argv[i];
        // Moves i on to the value, so the loop's own ++i then steps past it. Call it once per
        // option, inside the try that reports its exception.
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--seed") options.seed = std::stoull(value());
            else if (a == "--minutes") options.minutes = std::stod(value());
            else if (a == "--resources") options.resources = value();
            else if (a == "--quiet") options.progress = nullptr;
            else if (a == "-h" || a == "--help") return usage();
            else {
                std::cerr << "hopdash_solve: unknown argument " << a << '\n';
                return usage();
            }
        } catch (const std::exception& e) {
            std::cerr << "hopdash_solve: bad argument " << a << ": " << e.what() << '\n';
            return usage();
        }
    }
    // Written as a negation so that NaN, which std::stod accepts, is refused along with zero and
    // negatives.
    if (!(options.minutes > 0)) return usage();

    SurvivalResult r = playSurvival(options);
    int unplanned = 0, avoidable = 0;
    for (const SurvivalHit& h : r.hits) {
        // The two counts never overlap, since a hit is avoidable only if it was planned. Hits in
        // neither had a plan, but no clean one.
        unplanned += !h.searched;
        avoidable += h.avoidable;
    }
    std::cout << r.replay.toText();
    std::printf("# distance %.2f m (%d m shown)\n", r.distance, static_cast<int>(r.distance));
    // Pushes the replay and distance out before the summary, which goes to the unbuffered stderr.
    std::fflush(stdout);
    std::cerr << "hopdash_solve: survival seed " << options.seed << ": " << static_cast<int>(r.distance) << " m, "
              << (r.caught ? "caught after " : "still running at the limit of ") << clock(r.frames) << ", "
              << r.hits.size() << " hit" << (r.hits.size() == 1 ? "" : "s") << " (" << unplanned << " unplanned, "
              << avoidable << " avoidable), " << r.plansTried << " plans tried, "
              << static_cast<int>(r.seconds * 1000) << " ms; replay "
              << (r.replayChecked ? "checked" : "DIFFERS on a new game") << '\n';
    // A replay that differs gives 1, distinct from the 2 of bad usage; being caught is no failure.
    return r.replayChecked ? 0 : 1;
}
