// hopdash_solve: finds the taps that pass a level and prints them as a replay.
//   hopdash_solve N [--max-deaths D] [--seed S] [--time-limit SECONDS] [--beam W] [--resources DIR] [--quiet]
// The replay goes to stdout, progress and the summary to stderr. Exit 1 when the level was not
// passed within the limits.
#include <iostream>
#include <string>

#include "tools/solver/LevelSolver.h"
#include "tools/solver/SurvivalPlayer.h"

namespace {

int usage() {
    std::cerr << "usage: hopdash_solve N [--max-deaths D] [--seed S] [--time-limit SECONDS] [--beam W] [--resources DIR] [--quiet]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc > 1 && std::string(argv[1]) == "survival") return survivalMain(argc, argv);
    SolveOptions options;
    options.progress = &std::cerr;
    bool haveLevel = false;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--max-deaths") options.maxDeaths = std::stoi(value());
            else if (a == "--seed") options.seed = std::stoull(value());
            else if (a == "--time-limit") options.timeLimitSeconds = std::stod(value());
            else if (a == "--beam") options.beamWidth = std::max(1, std::stoi(value()));
            else if (a == "--resources") options.resources = value();
            else if (a == "--quiet") options.progress = nullptr;
            else if (a == "-h" || a == "--help") return usage();
            else if (!a.empty() && a[0] == '-') {
                std::cerr << "hopdash_solve: unknown option " << a << '\n';
                return usage();
            } else if (!haveLevel) {
                options.level = std::stoi(a);
                haveLevel = true;
            } else {
                return usage();
            }
        } catch (const std::exception& e) {
            std::cerr << "hopdash_solve: bad argument " << a << ": " << e.what() << '\n';
            return usage();
        }
    }
    if (!haveLevel || options.level < 1 || options.level > 50) return usage();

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
