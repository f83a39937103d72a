// The command line of the survival autoplayer (hopdash_solve survival ...).
#include <cstdio>
#include <iostream>
#include <string>

#include "common/ArgReader.h"
#include "common/Numbers.h"
#include "tools/solver/SurvivalPlayer.h"

namespace {

// Returns 2 for --help too, which sets it apart from the 0 and 1 that a played run ends with.
int usage() {
    std::cerr << "usage: hopdash_solve survival [--seed N] [--minutes M] [--resources DIR] [--quiet]\n"
                 "  plays a survival run, jumping what it can, for at most M minutes of game time (default 5)\n";
    return 2;
}

int refuse(const std::string& why) { return refuseArgs("hopdash_solve survival", why); }

// Takes 60 frames to the second and drops the remainder: 3725 frames are 62 s, printed as "1:02".
// Minutes don't roll over into hours.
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
    // Reading starts at index 2 because main passes argv whole, with "survival" still at index 1.
    ArgReader args(argc, argv, 2);
    try {
        while (args.next()) {
            const std::string& a = args.word();
            if (a == "-h" || a == "--help") return usage();
            if (a == "--quiet") options.progress = nullptr;
            else if (a == "--resources") options.resources = args.text();
            else if (a == "--seed") options.seed = args.unsigned64();
            else if (a == "--minutes") {
                // A day of game time is far past any run the T-rex lets last.
                options.minutes = args.decimal(0, 1440);
                // The range above lets 0 through, so it is turned down here.
                if (options.minutes <= 0) return refuse(a + ": " + checked::quoted(args.value()) + " leaves no time to play");
            } else {
                return refuse("unknown argument " + checked::quoted(a));
            }
        }
    } catch (const ArgError& e) {
        return refuse(e.what());
    }

    SurvivalResult r = playSurvival(options);
    // The two counts never overlap: playSurvival marks a hit avoidable only when it is also
    // searched.
    int unplanned = 0, avoidable = 0;
    for (const SurvivalHit& h : r.hits) {
        unplanned += !h.searched;
        avoidable += h.avoidable;
    }
    std::cout << r.replay.toText();
    std::printf("# distance %.2f m (%d m shown)\n", r.distance, static_cast<int>(r.distance));
    // Pushes the replay and distance out before the summary goes to stderr, so they stay in order
    // when both streams share a terminal.
    std::fflush(stdout);
    std::cerr << "hopdash_solve: survival seed " << options.seed << ": " << static_cast<int>(r.distance) << " m, "
              << (r.caught ? "caught after " : "still running at the limit of ") << clock(r.frames) << ", "
              << r.hits.size() << " hit" << (r.hits.size() == 1 ? "" : "s") << " (" << unplanned << " unplanned, "
              << avoidable << " avoidable), " << r.plansTried << " plans tried, "
              << static_cast<int>(r.seconds * 1000) << " ms; replay "
              << (r.replayChecked ? "checked" : "DIFFERS on a new game") << '\n';
    // Only the replay check decides the status; being caught and reaching the time limit both give
    // 0.
    return r.replayChecked ? 0 : 1;
}
