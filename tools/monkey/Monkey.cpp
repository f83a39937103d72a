#include "tools/monkey/Monkey.h"

#include <unistd.h>

#include <algorithm>
#include <array>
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
constexpr long long kLongRun = 50000;
// Far past anything the game holds (about 100 MB at its largest surface): a run that gets here
// is stopped before it takes the machine down.
constexpr long kMostResidentKb = 2L * 1024 * 1024;

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif
// Memory is sampled a hundred times a run (every 20 to 500 events); the first fifth of the run
// (caches filling as screens are first seen) is not judged.
long long sampleEvery(long long events) { return std::clamp(events / 100, 20LL, 500LL); }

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
    explicit Monkey(const MonkeyOptions& o) : options_(o), random_(o.seed) {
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
            if (e % sampleEvery(options_.events) == 0) {
                rss_.push_back(residentKb());
                live_.push_back(hd::Ref::liveCount());
                // Objects are judged as the run goes; resident memory once it is whole (a part of
                // a run is not yet past its swings), and at once past any sane size.
                if (std::string why = memoryKeepsGrowing(rss_, live_, false); !why.empty()) return fail(e, why);
                if (rss_.back() > kMostResidentKb)
                    return fail(e, "resident memory is " + std::to_string(rss_.back() / 1024) + " MB");
            }
            if (options_.report > 0 && (e + 1) % options_.report == 0) progress(e + 1);
        }
        if (options_.report == 0 || options_.events % options_.report != 0) progress(options_.events);
        if (std::string why = growing(); !why.empty()) return fail(options_.events, why);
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
        if (roll < 683) return "shot " + dir_ + "/shot.png";  // shots go to regular files only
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

    // Resident memory is judged on long runs only: in a short one the warm-up (each screen, level
    // and picture met for the first time) lasts past the first fifth. Under AddressSanitizer it is
    // mostly the sanitizer's (its quarantine fills for a long time); there the leak check at exit
    // and the engine's object count judge.
    std::string growing() const {
        return memoryKeepsGrowing(rss_, live_, !kAddressSanitizer && options_.events >= kLongRun);
    }

    void progress(long long events) const {
        out() << "monkey seed " << options_.seed << ": " << events << " events, " << commands_ << " commands, "
              << launches_ << " relaunches, " << sim_->frame() << " frames since the last launch; screens:";
        for (const auto& [name, count] : seen_) out() << ' ' << name << '=' << count;
        out() << "; live objects " << hd::Ref::liveCount() << ", rss " << residentKb() / 1024 << " MB" << std::endl;
    }

    int fail(long long event, const std::string& why) {
        failure_ = "FAILED at event " + std::to_string(event) + ": " + why;
        out() << "monkey seed " << options_.seed << ": " << failure_ << std::endl;
        return 1;
    }

    std::ostream& out() const { return options_.out ? *options_.out : std::cout; }

public:
    const std::string& failure() const { return failure_; }
    const std::map<std::string, long long>& screens() const { return seen_; }
    long long launches() const { return launches_; }

private:
    std::string failure_;
    MonkeyOptions options_;
    std::mt19937_64 random_;
    std::string dir_;
    std::unique_ptr<Simulator> sim_;
    long long commands_ = 0, launches_ = 0;
    std::map<std::string, long long> seen_;
    std::vector<long> rss_, live_;
    std::vector<Replay> passes_;  // the stored passes of the levels
};

}  // namespace

std::string memoryKeepsGrowing(const std::vector<long>& rssKb, const std::vector<long>& live, bool judgeRss) {
    const std::size_t n = std::min(rssKb.size(), live.size());
    if (n < 25) return "";
    const std::size_t fifth = n / 5;
    // The second, the middle and the last fifth (the first is the warm-up): memory that keeps
    // growing rises from each to the next, a cache that filled or a quarantine that is full
    // rises once and stays.
    auto windows = [&](const std::vector<long>& v, bool floor) {
        auto at = [&](std::size_t from) {
            std::vector<long> w(v.begin() + from, v.begin() + from + fifth);
            return floor ? *std::min_element(w.begin(), w.end()) : median(w);
        };
        return std::array<long, 3>{at(fifth), at(2 * fifth), at(n - fifth)};
    };
    auto keepsRising = [](const std::array<long, 3>& w, long margin) { return w[1] - w[0] > margin && w[2] - w[1] > margin; };
    const auto objects = windows(live, false);
    // Engine objects: a screen holds a few hundred, a few thousand at most.
    if (keepsRising(objects, std::max(500L, objects[0] / 4)))
        return "live engine objects keep growing: " + std::to_string(objects[0]) + ", " + std::to_string(objects[1]) +
               ", then " + std::to_string(objects[2]);
    // Resident memory swings with the surface and the screen (5 to over 100 MB in a healthy run),
    // so its medians can rise three times by chance. What a leak raises is the floor: the least
    // the process holds in a window, which memory given back always returns to.
    const auto rss = windows(rssKb, true);
    if (judgeRss && keepsRising(rss, std::max(16L * 1024, rss[0] / 10)))
        return "resident memory keeps growing, even at its lowest: " + std::to_string(rss[0] / 1024) + " MB, " +
               std::to_string(rss[1] / 1024) + " MB, then " + std::to_string(rss[2] / 1024) + " MB";
    return "";
}

MonkeyResult runMonkey(const MonkeyOptions& options) {
    Monkey monkey(options);
    MonkeyResult r;
    r.ok = monkey.run() == 0;
    r.failure = monkey.failure();
    r.screens = monkey.screens();
    r.launches = monkey.launches();
    return r;
}
