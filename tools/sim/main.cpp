// hopdash_sim: the headless game driven by text commands.
//   hopdash_sim [--seed N] [--store FILE] [--resources DIR] [-e "cmd; cmd"] [SCRIPT]
//   hopdash_sim --replay FILE       plays a replay and prints the final state
//   hopdash_sim --demo DIR [--replay FILE]   plays a short demo (a replay) and writes pictures to DIR
//   hopdash_sim --tour DIR [--replays DIR] [--level N | --survival]   the tour of the game (or of
//                                   one level or a survival run): frames and stills to DIR
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <optional>
#include <sstream>
#include <stdexcept>

#include "common/ArgReader.h"
#include "common/Numbers.h"
#include "common/Replay.h"
#include "common/ReplayLink.h"
#include "stages/StageTable.h"
#include "tools/sim/Simulator.h"
#include "tools/sim/Tour.h"

#ifndef HOPDASH_REPLAYS
// A relative path, so without a build-time definition or --replays it depends on the working
// directory.
#define HOPDASH_REPLAYS "tests/replays"
#endif

namespace {

int usage() {
    std::cerr << "usage: hopdash_sim [--seed N] [--store FILE] [--resources DIR] [--level N | --survival]\n"
                 "                   [-e \"cmd; cmd\"] [SCRIPT]\n"
                 "       hopdash_sim --replay FILE\n"
                 "       hopdash_sim --demo DIR\n"
                 "       hopdash_sim --tour DIR [--replays DIR] [--level N | --survival]\n"
                 "commands: frames N, wait S, tap X Y, press X Y, move X Y, release X Y, cancel, jump, back,\n"
                 "          escape, key up|down|left|right|tab|shift-tab|enter, reduce-motion on|off,\n"
                 "          one-switch on|off, switch down|up, press-key CODE [shift], bind jump|pause CODE,\n"
                 "          background, foreground,\n"
                 "          surface W H, scene level N, scene survival,\n"
                 "          scene home, scene select, state, tree, store, shot FILE.png [--scale 1|2]\n";
    return 2;
}

int refuse(const std::string& why) { return refuseArgs("hopdash_sim", why); }

// A file name for a message: as given when it is short and printable, else cut and escaped, so
// a pasted link of thousands of characters does not fill the terminal.
std::string shownName(const std::string& name) {
    bool plain = name.size() <= 200;
    for (unsigned char c : name) plain = plain && c >= 0x20 && c != 0x7f;
    return plain ? name : checked::quoted(name);
}

// A replay file, or why not in one line. A link is not a file: say where links are played.
std::optional<Replay> loadReplay(const std::string& file) {
    std::string error;
    std::error_code ec;
    if (!std::filesystem::exists(file, ec)) {
        std::cerr << "hopdash_sim: " << shownName(file) << ": " << (ec ? ec.message() : "no such replay file")
                  << (replaylink::looksLikeLink(file) ? " (a link is played by ./hopdash replay LINK)" : "") << '\n';
        return std::nullopt;
    }
    auto replay = Replay::load(file, error);
    if (!replay) {
        // The error begins with the file's name as given.
        if (error.rfind(file, 0) == 0) error = shownName(file) + error.substr(file.size());
        std::cerr << "hopdash_sim: " << error << '\n';
    }
    return replay;
}

int demo(SimOptions options, const std::string& dir, const std::string& replayFile) {
    std::filesystem::create_directories(dir);
    Replay replay;
    replay.level = 1;
    replay.taps = {30};
    replay.frames = 8 * 60;
    if (!replayFile.empty()) {
        auto loaded = loadReplay(replayFile);
        if (!loaded) return 1;
        replay = *loaded;
    }
    options.seed = replay.seed;
    Simulator sim(options);
    int shotNo = 0;
    sim.play(replay, [&](int f) {
        if (f % 30 == 0) {
            char name[32];
            std::snprintf(name, sizeof name, "/demo-%03d.png", shotNo++);
            sim.shot(dir + name);
        }
        return true;
    });
    std::cout << sim.state().dump() << '\n';
    return 0;
}

// The replay of a level in the replays folder (levelNN.replay); a few taps when there is none.
Replay levelRun(const std::string& replays, int level) {
    char name[32];
    std::snprintf(name, sizeof name, "/level%02d.replay", level);
    std::string error;
    if (std::filesystem::exists(replays + name))
        if (auto run = Replay::load(replays + name, error)) return *run;
    if (!error.empty()) std::cerr << "hopdash_sim: " << error << "; playing a few taps instead\n";
    Replay run;
    run.level = level;
    run.taps = {0, 60, 120, 180, 240};
    run.frames = 20 * 60;
    return run;
}

// Plays the tour on a fresh game (or only the level or the survival run of the options), writes
// its pictures and prints one line per screen.
int tour(SimOptions options, const std::string& dir, const std::string& replays) {
    TourOptions tourOptions;
    tourOptions.dir = dir;
    std::string error;
    std::optional<Replay> only, pass, run;
    if (options.startLevel > 0) only = pass = run = levelRun(replays, options.startLevel);
    else if (options.startSurvival) only = pass = run = Replay::load(replays + "/survival-30min.replay", error);
    else {
        pass = Replay::load(replays + "/level01.replay", error);
        if (pass) run = Replay::load(replays + "/survival-30min.replay", error);
    }
    if (!pass || !run) {
        std::cerr << "hopdash_sim: " << error << '\n';
        return 1;
    }
    tourOptions.levelPass = *pass;
    tourOptions.survivalRun = *run;
    options.seed = pass->seed;
    options.startLevel = 0;  // the run starts the scene itself, on a fresh game
    options.startSurvival = false;
    Simulator sim(options);
    const auto stops = only ? playRun(sim, tourOptions, *only) : playTour(sim, tourOptions);
    for (const TourStop& stop : stops) std::cout << stop.name << ' ' << stop.state.dump() << '\n';
    return 0;
}

// The run's progress reached its --store file; else it says so, and the run fails.
bool savedOrSaid(Simulator& sim) {
    // The destructor would save too, but too late for a failure to reach the exit status.
    if (sim.saveProgress()) return true;
    std::cerr << "hopdash_sim: the run's progress was not saved to " << sim.storePath() << '\n';
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    SimOptions options;
    std::string script, inline_, replayFile, demoDir, tourDir, replaysDir = HOPDASH_REPLAYS;
    ArgReader args(argc, argv);
    try {
        while (args.next()) {
            const std::string& a = args.word();
            if (a == "--seed") options.seed = args.unsigned64();
            else if (a == "--store") options.store = args.text();
            else if (a == "--resources") options.resources = args.text();
            else if (a == "--level") options.startLevel = static_cast<int>(args.whole(1, kLevelCount));
            else if (a == "--survival") options.startSurvival = true;
            else if (a == "-e") inline_ += args.text() + "\n";
            else if (a == "--replay") replayFile = args.text();
            else if (a == "--demo") demoDir = args.text();
            else if (a == "--tour") tourDir = args.text();
            else if (a == "--replays") replaysDir = args.text();
            else if (a == "-h" || a == "--help") return usage();
            else if (args.isOption()) return refuse("unknown option " + checked::quoted(a));
            else if (!script.empty()) return refuse("one script at a time: " + checked::quoted(a) + " is a second one");
            else script = a;
        }
    } catch (const ArgError& e) {
        return refuse(e.what());
    }
    if (!tourDir.empty()) return tour(options, tourDir, replaysDir);
    if (!demoDir.empty()) return demo(options, demoDir, replayFile);
    if (!replayFile.empty()) {
        auto replay = loadReplay(replayFile);
        if (!replay) return 1;
        options.seed = replay->seed;
        Simulator sim(options);
        std::cout << playReplay(sim, *replay).dump() << '\n';
        return savedOrSaid(sim) ? 0 : 1;
    }
    Simulator sim(options);
    bool ok = true;
    if (!inline_.empty()) {
        std::istringstream in(inline_);
        ok = sim.runScript(in, std::cout);
    } else if (!script.empty()) {
        std::ifstream in(script);
        if (!in) {
            std::cerr << "hopdash_sim: cannot read " << shownName(script) << '\n';
            return 1;
        }
        ok = sim.runScript(in, std::cout);
    } else {
        ok = sim.runScript(std::cin, std::cout);
    }
    return savedOrSaid(sim) && ok ? 0 : 1;
}
