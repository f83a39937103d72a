// The command line of the survival autoplayer (hopdash_solve survival ...).
#include <cstdio>
#include <iostream>
#include <string>

#include "common/Numbers.h"
#include "tools/solver/SurvivalPlayer.h"

namespace {

int usage() {
    std::cerr << "usage: hopdash_solve survival [--seed N] [--minutes M] [--resources DIR] [--quiet]\n"
                 "  plays a survival run, jumping what it can, for at most M minutes of game time (default 5)\n";
    return 2;
}

// A mistake on the command line: one line that names it, not the whole usage.
int refuse(const std::string& why) {
    std::cerr << "hopdash_solve survival: " << why << " (hopdash_solve survival --help lists the options)\n";
    return 2;
}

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
    for (int i = 2; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") return usage();
        if (a == "--quiet") {
            options.progress = nullptr;
            continue;
        }
        if (a != "--seed" && a != "--minutes" && a != "--resources") return refuse("unknown argument " + checked::quoted(a));
        if (i + 1 >= argc) return refuse(a + " needs a value");
        const std::string v = argv[++i];
        std::string problem;
        if (a == "--resources") {
            options.resources = v;
        } else if (a == "--seed") {
            auto seed = checked::unsigned64(v, problem);
            if (!seed) return refuse(a + ": " + problem);
            options.seed = *seed;
        } else {
            // A day of game time is far past any run the T-rex lets last.
            auto minutes = checked::decimal(v, 0, 1440, problem);
            if (minutes && *minutes <= 0) return refuse(a + ": " + checked::quoted(v) + " leaves no time to play");
            if (!minutes) return refuse(a + ": " + problem);
            options.minutes = *minutes;
        }
    }

    SurvivalResult r = playSurvival(options);
    int unplanned = 0, avoidable = 0;
    for (const SurvivalHit& h : r.hits) {
        unplanned += !h.searched;
        avoidable += h.avoidable;
    }
    std::cout << r.replay.toText();
    std::printf("# distance %.2f m (%d m shown)\n", r.distance, static_cast<int>(r.distance));
    std::fflush(stdout);
    std::cerr << "hopdash_solve: survival seed " << options.seed << ": " << static_cast<int>(r.distance) << " m, "
              << (r.caught ? "caught after " : "still running at the limit of ") << clock(r.frames) << ", "
              << r.hits.size() << " hit" << (r.hits.size() == 1 ? "" : "s") << " (" << unplanned << " unplanned, "
              << avoidable << " avoidable), " << r.plansTried << " plans tried, "
              << static_cast<int>(r.seconds * 1000) << " ms; replay "
              << (r.replayChecked ? "checked" : "DIFFERS on a new game") << '\n';
    return r.replayChecked ? 0 : 1;
}
