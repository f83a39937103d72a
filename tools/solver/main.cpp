// hopdash_solve: finds the taps that pass a level and prints them as a replay.
//   hopdash_solve N [--max-deaths D] [--seed S] [--time-limit SECONDS] [--beam W] [--resources DIR] [--quiet]
// The replay goes to stdout, progress and the summary to stderr. Exit 1 when the level was not
// passed within the limits.
#include <iostream>
#include <string>

#include "common/ArgReader.h"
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

int refuse(const std::string& why) { return refuseArgs("hopdash_solve", why); }

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "survival") return survivalMain(argc, argv);
    SolveOptions options;
    options.progress = &std::cerr;
    bool haveLevel = false;
    ArgReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string& a = args.word();
            if (a == "-h" || a == "--help") return usage();
            if (a == "--quiet") options.progress = nullptr;
            else if (a == "--resources") options.resources = args.text();
            else if (a == "--seed") options.seed = args.unsigned64();
            else if (a == "--time-limit") {
                options.timeLimitSeconds = args.decimal(0, 86400);
                if (options.timeLimitSeconds <= 0) return refuse(a + ": " + checked::quoted(args.value()) + " leaves no time to search");
            }
            // Deaths from none; a beam of at least one candidate.
            else if (a == "--max-deaths") options.maxDeaths = static_cast<int>(args.whole(0, 1000));
            else if (a == "--beam") options.beamWidth = static_cast<int>(args.whole(1, 100000));
            else if (args.isOption()) return refuse("unknown option " + checked::quoted(a));
            else if (haveLevel) return refuse("one level at a time: " + checked::quoted(a) + " is a second one");
            else {
                std::string problem;
                auto level = checked::whole(a, 1, kLevelCount, problem);
                if (!level) return refuse("the level: " + problem);
                options.level = static_cast<int>(*level);
                haveLevel = true;
            }
        }
    } catch (const ArgError& e) {
        return refuse(e.what());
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
