// hopdash_sim: the headless game driven by text commands.
//   hopdash_sim [--seed N] [--store FILE] [--resources DIR] [-e "cmd; cmd"] [SCRIPT]
//   hopdash_sim --replay FILE       plays a replay and prints the final state
//   hopdash_sim --demo DIR          plays a short demo of level 1 and writes pictures to DIR
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <sstream>

#include "tools/sim/Replay.h"
#include "tools/sim/Simulator.h"

namespace {

int usage() {
    std::cerr << "usage: hopdash_sim [--seed N] [--store FILE] [--resources DIR] [-e \"cmd; cmd\"] [SCRIPT]\n"
                 "       hopdash_sim --replay FILE\n"
                 "       hopdash_sim --demo DIR\n"
                 "commands: frames N, wait S, tap X Y, press X Y, move X Y, release X Y, jump, back,\n"
                 "          background, foreground, surface W H, scene level N, state, tree, store, shot FILE.png\n";
    return 2;
}

int demo(SimOptions options, const std::string& dir) {
    std::filesystem::create_directories(dir);
    options.startLevel = 1;
    Simulator sim(options);
    // Taps that clear the first level: start, then jump each brick.
    const int taps[] = {30, 60, 160};
    int next = 0, shotNo = 0;
    for (int f = 0; f < 8 * 60; ++f) {
        if (next < 3 && taps[next] == f) {
            sim.jump();
            ++next;
        }
        sim.frames(1);
        if (f % 30 == 0) sim.shot(dir + "/demo-" + std::to_string(100 + shotNo++).substr(1) + ".png");
    }
    std::cout << sim.state().dump() << '\n';
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string script, inline_, replayFile, demoDir;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        auto value = [&]() -> std::string {
            if (i + 1 >= argc) throw std::invalid_argument(a + " needs a value");
            return argv[++i];
        };
        try {
            if (a == "--seed") options.seed = std::stoull(value());
            else if (a == "--store") options.store = value();
            else if (a == "--resources") options.resources = value();
            else if (a == "--level") options.startLevel = std::stoi(value());
            else if (a == "-e") inline_ += value() + "\n";
            else if (a == "--replay") replayFile = value();
            else if (a == "--demo") demoDir = value();
            else if (a == "-h" || a == "--help") return usage();
            else if (!a.empty() && a[0] == '-') {
                std::cerr << "hopdash_sim: unknown option " << a << '\n';
                return usage();
            } else script = a;
        } catch (const std::exception& e) {
            std::cerr << "hopdash_sim: " << e.what() << '\n';
            return usage();
        }
    }
    if (!demoDir.empty()) return demo(options, demoDir);
    if (!replayFile.empty()) {
        std::string error;
        auto replay = Replay::load(replayFile, error);
        if (!replay) {
            std::cerr << "hopdash_sim: " << error << '\n';
            return 1;
        }
        options.seed = replay->seed;
        Simulator sim(options);
        std::cout << playReplay(sim, *replay).dump() << '\n';
        return 0;
    }
    Simulator sim(options);
    bool ok = true;
    if (!inline_.empty()) {
        std::istringstream in(inline_);
        ok = sim.runScript(in, std::cout);
    } else if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "hopdash_sim: cannot read " << script << '\n';
            return 1;
        }
        ok = sim.runScript(in, std::cout);
    } else {
        ok = sim.runScript(std::cin, std::cout);
    }
    return ok ? 0 : 1;
}
