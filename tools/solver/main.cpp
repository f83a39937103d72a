// hopdash_solve: finds the taps that pass a level and prints them as a replay.
//   hopdash_solve N [--max-deaths D] [--seed S] [--time-limit SECONDS] [--beam W] [--resources DIR] [--quiet]
// The replay goes to stdout, progress and the summary to stderr. Exit 1 when the level was not
// passed within the limits.
#include <iostream>
#include <string>

#include "common/Numbers.h"
#include "stages/StageTable.h"
#include "tools/solver/LevelSolver.h"
#include "tools/solver/SurvivalPlayer.h"

namespace {

int usage() {
    std::cerr << "usage: hopdash_solve N [--max-deaths D] [--seed S] [--time-limit SECONDS] [--beam W] [--resources DIR] [--quiet]\n"
                 "       hopdash_solve survival [--seed N] [--minutes M] [--resources DIR] [--quiet]\n";
    return 2;
}

// A mistake on the command line: one line that names it, not the whole usage.
int refuse(const std::string& why) {
    std::cerr << "hopdash_solve: " << why << " (hopdash_solve --help lists the options)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "survival") return survivalMain(argc, argv);
    SolveOptions options;
    options.progress = &std::cerr;
    bool haveLevel = false;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-h" || a == "--help") return usage();
        if (a == "--quiet") {
            options.progress = nullptr;
            continue;
        }
        std::string problem;
        if (!a.empty() && a[0] == '-') {
            if (a != "--max-deaths" && a != "--seed" && a != "--time-limit" && a != "--beam" && a != "--resources")
                return refuse("unknown option " + checked::quoted(a));
            if (i + 1 >= argc) return refuse(a + " needs a value");
            const std::string v = argv[++i];
            if (a == "--resources") {
                options.resources = v;
            } else if (a == "--seed") {
                auto seed = checked::unsigned64(v, problem);
                if (!seed) return refuse(a + ": " + problem);
                options.seed = *seed;
            } else if (a == "--time-limit") {
                auto limit = checked::decimal(v, 0, 86400, problem);
                if (limit && *limit <= 0) return refuse(a + ": " + checked::quoted(v) + " leaves no time to search");
                if (!limit) return refuse(a + ": " + problem);
                options.timeLimitSeconds = *limit;
            } else {
                // Deaths from none; a beam of at least one candidate.
                const bool deaths = a == "--max-deaths";
                auto n = checked::whole(v, deaths ? 0 : 1, deaths ? 1000 : 100000, problem);
                if (!n) return refuse(a + ": " + problem);
                (deaths ? options.maxDeaths : options.beamWidth) = static_cast<int>(*n);
            }
        } else if (!haveLevel) {
            auto level = checked::whole(a, 1, kLevelCount, problem);
            if (!level) return refuse("the level: " + problem);
            options.level = static_cast<int>(*level);
            haveLevel = true;
        } else {
            return refuse("one level at a time: " + checked::quoted(a) + " is a second one");
        }
    }
    if (!haveLevel) return usage();

    SolveResult r = solveLevel(options);
    if (!r.passed) {
        std::cerr << "hopdash_solve: " << r.message << '\n';
        return 1;
    }
    std::cerr << "hopdash_solve: level " << options.level << " passed with " << r.deaths << " death"
              << (r.deaths == 1 ? "" : "s") << ", " << r.stars << " stars, " << r.trials << " trials, "
              << static_cast<int>(r.seconds * 1000) << " ms\n";
    std::cout << r.replay.toText();
    return 0;
}
