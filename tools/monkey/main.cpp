// hopdash_monkey: a seeded monkey that plays the game through the simulator's commands.
//   hopdash_monkey --seed N --events M [--report K] [--quiet]
// Each event is one input a player or the system can give: a tap anywhere (a third of them on
// or near a button of the screen shown), the desktop's jump, Back, a trip to the background and
// back, a re-created surface of another size, or a wait. Back on the home menu ends the game; the
// monkey then starts it again on the same settings file, as a player would (every third start
// is a second player's, with every level open). It fails (exit 1)
// on a command the game answers with an error, a screen from which no input has led anywhere
// for kStuckEvents events, or memory that keeps growing; a crash or a sanitizer report ends
// the process on its own. The same seed plays the same game.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "common/Numbers.h"
#include "common/Replay.h"
#include "engine/base/Log.h"
#include "engine/base/Ref.h"
#include "tools/sim/Simulator.h"

using nlohmann::json;

namespace {

constexpr int kStuckEvents = 2000;
// Memory is sampled this often; the first fifth of the run (caches filling as screens are
// first seen) is not judged.
constexpr int kSampleEvery = 500;

struct Options {
    uint64_t seed = 1;
    long long events = 10000;
    long long report = 0;  // a progress line every this many events; 0: none
};

long residentKb() {
    std::ifstream statm("/proc/self/statm");
    long pages = 0, resident = 0;
    statm >> pages >> resident;
    return resident * (sysconf(_SC_PAGESIZE) / 1024);
}

// The centres of the buttons on screen, from the node tree.
void collectButtons(const json& node, std::vector<std::pair<double, double>>& out) {
    if (!node.is_object()) return;
    const std::string type = node.value("type", "");
    if ((type == "MenuItem" || type == "MenuItemImage") && node.value("visible", false)) {
        const json& b = node["box"];
        const double x = b[0].get<double>() + b[2].get<double>() / 2, y = b[1].get<double>() + b[3].get<double>() / 2;
        if (x >= 0 && x <= 960 && y >= 0 && y <= 640) out.emplace_back(x, y);
    }
    if (auto kids = node.find("children"); kids != node.end())
        for (const json& c : *kids) collectButtons(c, out);
}

// What the player sees, without the clock and the sounds of the last step: when this stays the
// same event after event, nothing the monkey does leads anywhere.
std::string screenPrint(json state) {
    for (const char* k : {"frame", "time", "effects", "missingAssets"}) state.erase(k);
    return state.dump();
}

// The median of a window of samples.
long median(std::vector<long> v) {
    if (v.empty()) return 0;
    std::nth_element(v.begin(), v.begin() + v.size() / 2, v.end());
    return v[v.size() / 2];
}

class Monkey {
public:
    explicit Monkey(const Options& o) : options_(o), random_(o.seed) {
        char tmpl[] = "/tmp/hopdash-monkey-XXXXXX";
        if (!mkdtemp(tmpl)) {
            std::perror("hopdash_monkey: mkdtemp");
            std::exit(2);
        }
        dir_ = tmpl;
        // A player far into the game: every level open, so the monkey reaches them all.
        std::ofstream unlocked(dir_ + "/unlocked.json");
        unlocked << '{';
        for (int n = 2; n <= 50; ++n) unlocked << (n > 2 ? ", " : "") << "\"lock" << n << "\": 1";
        unlocked << "}\n";
        unlocked.close();
        for (int n = 1; n <= 50; ++n) {
            char name[32];
            std::snprintf(name, sizeof name, "/level%02d.replay", n);
            std::string error;
            if (auto r = Replay::load(HOPDASH_REPLAYS + std::string(name), error)) passes_.push_back(*r);
        }
        launch();
    }
    ~Monkey() {
        sim_.reset();
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }

    int run() {
        std::string lastPrint;
        long long sameSince = 0;
        for (long long e = 0; e < options_.events; ++e) {
            std::string cmd = nextEvent();
            std::string answer = send(cmd);
            if (answer.rfind("error", 0) == 0) return fail(e, "the game refused '" + cmd + "': " + answer);
            json state = json::parse(sim_->execute("state"));
            ++seen_[state.value("scene", "none")];
            if (state.contains("survival")) ++seen_["survival run"];
            if (state.contains("level") && state["level"].value("resultShown", false)) ++seen_["level result"];
            if (state.contains("survival") && state["survival"].value("resultShown", false)) ++seen_["survival result"];
            if (!state.value("running", true)) {
                // Back on the home menu ended the game: the player starts it again.
                ++launches_;
                launch();
                state = json::parse(sim_->execute("state"));
            }
            std::string print = screenPrint(state);
            if (print != lastPrint) {
                lastPrint = print;
                sameSince = e;
            } else if (e - sameSince >= kStuckEvents) {
                return fail(e, "no input has changed the screen for " + std::to_string(kStuckEvents) +
                                   " events: " + print);
            }
            if (e % kSampleEvery == 0) {
                rss_.push_back(residentKb());
                live_.push_back(hd::Ref::liveCount());
                if (std::string why = growing(); !why.empty()) return fail(e, why);
            }
            if (options_.report > 0 && (e + 1) % options_.report == 0) progress(e + 1);
        }
        if (options_.report == 0 || options_.events % options_.report != 0) progress(options_.events);
        return 0;
    }

private:
    void launch() {
        sim_.reset();
        SimOptions so;
        so.seed = options_.seed + launches_;
        // Two players in turn: one from a fresh start, one with every level open.
        so.store = dir_ + (launches_ % 3 == 2 ? "/unlocked.json" : "/settings.json");
        sim_ = std::make_unique<Simulator>(so);
    }

    std::string send(const std::string& cmd) {
        ++commands_;
        return sim_->execute(cmd);
    }

    int pick(int least, int most) { return std::uniform_int_distribution<int>(least, most)(random_); }
    double unit() { return std::uniform_real_distribution<double>(0, 1)(random_); }

    std::string tapCommand() {
        double x = unit() * 960, y = unit() * 640;
        if (pick(0, 2) == 0) {
            std::vector<std::pair<double, double>> buttons;
            collectButtons(json::parse(sim_->execute("tree")), buttons);
            if (!buttons.empty()) {
                auto [bx, by] = buttons[pick(0, static_cast<int>(buttons.size()) - 1)];
                // On the button or just beside it: its edge is where a finger slips.
                x = bx + pick(-40, 40);
                y = by + pick(-40, 40);
            }
        }
        char text[64];
        std::snprintf(text, sizeof text, "tap %.1f %.1f", x, y);
        return text;
    }

    std::string nextEvent() {
        const int roll = pick(0, 999);
        if (roll < 450) return tapCommand();
        if (roll < 600) return "jump";
        if (roll < 630) return "back";
        if (roll < 670) {
            // The host goes to the background for a while and comes back.
            send("background");
            send("frames " + std::to_string(pick(0, 120)));
            return "foreground";
        }
        if (roll < 680) {
            static const int sizes[][2] = {{960, 640}, {1920, 1080}, {800, 480}, {2560, 1600}, {640, 960}, {1, 1}};
            const auto& s = sizes[pick(0, 5)];
            return "surface " + std::to_string(s[0]) + " " + std::to_string(s[1]);
        }
        if (roll < 682) {
            // A touch the system takes away halfway.
            send("press " + std::to_string(pick(0, 960)) + " " + std::to_string(pick(0, 640)));
            return "cancel";
        }
        if (roll < 683) return "shot /dev/null";
        if (roll < 685 && !passes_.empty()) {
            // A player who knows a level passes it, so the result screens are reached too.
            const Replay& r = passes_[pick(0, static_cast<int>(passes_.size()) - 1)];
            send("scene level " + std::to_string(r.level));
            int at = 0;
            for (int tap : r.taps) {
                if (tap > at) send("frames " + std::to_string(tap - at));
                send("jump");
                at = tap;
            }
            return "frames " + std::to_string(r.frames - at);
        }
        return "frames " + std::to_string(pick(1, roll < 990 ? 30 : 600));
    }

    // A rise that goes on after the warm-up: the last fifth against the second fifth.
    std::string growing() const {
        const std::size_t n = rss_.size();
        if (n < 25) return "";
        const std::size_t fifth = n / 5;
        auto window = [&](const std::vector<long>& v, std::size_t from) {
            return median(std::vector<long>(v.begin() + from, v.begin() + from + fifth));
        };
        const long rssEarly = window(rss_, fifth), rssLate = window(rss_, n - fifth);
        const long liveEarly = window(live_, fifth), liveLate = window(live_, n - fifth);
        // Engine objects: a screen holds a few thousand at most, so a steady rise is a leak.
        if (liveLate > liveEarly * 2 + 2000)
            return "live engine objects keep growing: " + std::to_string(liveEarly) + " then " + std::to_string(liveLate);
        // Resident memory: allowed to wander (allocator, sanitizer quarantine), not to double.
        if (rssLate > rssEarly * 2 + 128 * 1024)
            return "resident memory keeps growing: " + std::to_string(rssEarly / 1024) + " MB then " +
                   std::to_string(rssLate / 1024) + " MB";
        return "";
    }

    void progress(long long events) const {
        std::cout << "monkey seed " << options_.seed << ": " << events << " events, " << commands_ << " commands, "
                  << launches_ << " relaunches, " << sim_->frame() << " frames since the last launch, rss "
                  << residentKb() / 1024 << " MB, live objects " << hd::Ref::liveCount() << "; screens:";
        for (const auto& [name, count] : seen_) std::cout << ' ' << name << '=' << count;
        std::cout << std::endl;
    }

    int fail(long long event, const std::string& why) {
        std::cout << "monkey seed " << options_.seed << ": FAILED at event " << event << ": " << why << std::endl;
        return 1;
    }

    Options options_;
    std::mt19937_64 random_;
    std::string dir_;
    std::unique_ptr<Simulator> sim_;
    long long commands_ = 0, launches_ = 0;
    std::map<std::string, long long> seen_;
    std::vector<long> rss_, live_;
    std::vector<Replay> passes_;  // the stored passes of the levels
};

int usage() {
    std::cerr << "usage: hopdash_monkey --seed N --events M [--report K]\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (i + 1 >= argc) return usage();
        std::string problem;
        if (a == "--seed") {
            auto v = checked::unsigned64(argv[++i], problem);
            if (!v) return std::cerr << "hopdash_monkey: --seed: " << problem << '\n', 2;
            o.seed = *v;
        } else if (a == "--events" || a == "--report") {
            auto v = checked::whole(argv[++i], 0, 1'000'000'000'000LL, problem);
            if (!v) return std::cerr << "hopdash_monkey: " << a << ": " << problem << '\n', 2;
            (a == "--events" ? o.events : o.report) = *v;
        } else {
            return usage();
        }
    }
    hd::setLogQuiet(true);
    Monkey monkey(o);
    return monkey.run();
}
