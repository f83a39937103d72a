#include "tools/sim/Tour.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "tools/sim/Simulator.h"

using nlohmann::json;

namespace {

class Tour {
public:
    Tour(Simulator& sim, const TourOptions& options) : sim_(sim), options_(options) {
        if (!options_.dir.empty()) {
            std::filesystem::create_directories(options_.dir + "/frames");
            std::filesystem::create_directories(options_.dir + "/stills");
        }
    }

    void step(int frames = 1) {
        for (int i = 0; i < frames; ++i) {
            sim_.frames(1);
            stepped();
        }
    }
    void wait(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }
    // Steps until the state says so, at most `limit` frames; false if it never did.
    bool until(const std::function<bool(const json&)>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done(sim_.state())) return true;
            step();
        }
        return done(sim_.state());
    }
    // The animation begins on the first still, so that its first frame shows what that still
    // shows (and the two can be compared).
    void stop(const std::string& what) {
        char name[64];
        std::snprintf(name, sizeof name, "%02zu-%s", stops_.size() + 1, what.c_str());
        if (!options_.dir.empty()) {
            sim_.shot(options_.dir + "/stills/" + name + ".png");
            if (!recording_) {
                recording_ = true;
                frameShot();
            }
        }
        stops_.push_back({name, sim_.state()});
    }
    // Follows a replay's taps over frames [from, upTo) of its scene; the frames before from
    // (at least the scene's first) have already run.
    void follow(const Replay& replay, int from, int upTo) {
        sim_.follow(replay, from, upTo, [&](int) {
            stepped();
            return true;
        });
    }
    std::optional<hd::Vec2> find(const std::string& image) const { return findImage(sim_.tree(), image); }
    std::vector<TourStop> take() { return std::move(stops_); }

private:
    // After each step: a frame of the animation every so many steps, once it records.
    void stepped() {
        if (recording_ && ++framesRun_ % options_.frameEvery == 0) frameShot();
    }
    void frameShot() {
        char name[64];
        std::snprintf(name, sizeof name, "/frames/frame-%05d.png", frameShots_++);
        sim_.shot(options_.dir + name);
    }
    static std::optional<hd::Vec2> findImage(const json& n, const std::string& image) {
        if (n.value("image", "") == image && n["visible"].get<bool>()) {
            const json& b = n["box"];
            return hd::Vec2(b[0].get<float>() + b[2].get<float>() / 2, b[1].get<float>() + b[3].get<float>() / 2);
        }
        if (n.contains("children"))
            for (const json& c : n["children"])
                if (auto p = findImage(c, image)) return p;
        return std::nullopt;
    }

    Simulator& sim_;
    const TourOptions& options_;
    std::vector<TourStop> stops_;
    bool recording_ = false;  // frames are shot from the first stop on
    int framesRun_ = 0;
    int frameShots_ = 0;
};

// Ask this before indexing a block: operator[] on a const json is undefined for a missing key.
bool has(const json& s, const char* block) { return s.contains(block); }

// The level on screen played with the run's taps from frame `from` on (the frames before have
// run): a stop with the hero in the air a little after the second tap, then one on the result
// screen with every star shown.
void playLevel(Tour& tour, const Replay& run, int from, const std::string& inPlayStop, const std::string& resultStop) {
    const int inPlay = run.taps.size() > 1 ? run.taps[1] + 20 : 60;
    tour.follow(run, from, inPlay);
    tour.stop(inPlayStop);
    tour.follow(run, inPlay, run.frames);
    tour.until([](const json& s) { return has(s, "level") && s["level"]["resultShown"].get<bool>(); }, 600);
    tour.wait(5);  // every star shown
    tour.stop(resultStop);
}

// The survival run on screen: the run's taps for its first seconds, then no more jumps, so that
// the T-rex catches up; a stop 12 s in and one on the result.
void playSurvival(Tour& tour, const Replay& run, int from) {
    tour.follow(run, from, std::min(run.frames, 12 * 60));
    tour.stop("survival-run");
    tour.until([](const json& s) { return has(s, "survival") && s["survival"]["resultShown"].get<bool>(); },
               60 * 60);
    tour.wait(1);
    tour.stop("survival-over");
}

}  // namespace

std::vector<TourStop> playTour(Simulator& sim, const TourOptions& options) {
    Tour tour(sim, options);
    tour.wait(1.5);
    tour.stop("home");

    sim.tap({300, 176});  // play
    tour.until([](const json& s) { return has(s, "select") && s["scene"] == "SelectLevelScene"; }, 120);
    tour.wait(0.5);
    tour.stop("level-select");

    sim.tap({120, 460});  // level 1's block
    tour.until([](const json& s) { return has(s, "level"); }, 180);
    playLevel(tour, options.levelPass, 1, "level-in-play", "result");

    if (auto list = tour.find("img-list.png")) sim.tap(*list);
    tour.until([](const json& s) { return has(s, "select"); }, 180);
    tour.wait(1);
    tour.stop("level-2-open");

    sim.tap({60, 580});  // home
    tour.until([](const json& s) { return has(s, "home"); }, 180);
    tour.wait(0.5);
    sim.tap({360, 276});  // survival
    tour.until([](const json& s) { return has(s, "survival"); }, 180);
    tour.wait(1);
    tour.stop("survival-start");
    playSurvival(tour, options.survivalRun, 1);
    return tour.take();
}

std::vector<TourStop> playRun(Simulator& sim, const TourOptions& options, const Replay& run) {
    Tour tour(sim, options);
    sim.startReplay(run);
    tour.follow(run, 0, 1);  // the run's scene is on screen from its first frame
    if (run.survival) {
        tour.stop("survival-start");
        playSurvival(tour, run, 1);
    } else {
        const std::string level = "level-" + std::to_string(run.level);
        tour.stop(level + "-start");
        playLevel(tour, run, 1, level + "-in-play", level + "-result");
    }
    return tour.take();
}
