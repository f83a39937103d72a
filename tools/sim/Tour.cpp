/*
 * Plays a scripted session on a simulator and records a named stop, with the state and optionally
 * a picture, for each screen it reaches. playTour holds the script, while Tour advances the game,
 * takes the pictures and waits for conditions read from the state's JSON. The order is fixed: a
 * tap at set coordinates counts on the screen that the wait before it was for, and the stops are
 * handed over at the end.
 */
#include "tools/sim/Tour.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <optional>

#include "tools/sim/Simulator.h"

using nlohmann::json;

namespace {

// wait, until and follow all advance the game through step, so the frame pictures keep their
// spacing across them.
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
            // framesRun_ counts only while pictures are on. With frameEvery 8 they follow steps 8,
            // 16 and so on; it divides here, so it must not be 0.
            if (!options_.dir.empty() && ++framesRun_ % options_.frameEvery == 0) {
                char name[64];
                std::snprintf(name, sizeof name, "/frames/frame-%05d.png", frameShots_++);
                sim_.shot(options_.dir + name);
            }
        }
    }
    // Adding a half rounds to the nearest frame: 1.5 s gives 90.5, cut to 90.
    void wait(double seconds) { step(static_cast<int>(seconds * 60 + 0.5)); }
    // Steps until the state says so, at most `limit` frames; false if it never did.
    bool until(const std::function<bool(const json&)>& done, int limit) {
        for (int i = 0; i < limit; ++i) {
            if (done(sim_.state())) return true;
            step();
        }
        // The loop checks before it steps, so the state after the last step is still to be asked.
        return done(sim_.state());
    }
    void stop(const std::string& what) {
        char name[64];
        std::snprintf(name, sizeof name, "%02zu-%s", stops_.size() + 1, what.c_str());
        if (!options_.dir.empty()) sim_.shot(options_.dir + "/stills/" + name + ".png");
        stops_.push_back({name, sim_.state()});
    }
    // Follows a replay's taps over frames [from, upTo) of its scene; the frames before from
    // (at least the scene's first) have already run.
    void follow(const Replay& replay, int from, int upTo) {
        // Both loops walk the taps once, which needs them in ascending order.
        std::size_t next = 0;
        while (next < replay.taps.size() && replay.taps[next] < from) ++next;
        // upTo is left out, so a second call that starts there neither repeats nor drops a tap.
        for (int f = from; f < upTo; ++f) {
            while (next < replay.taps.size() && replay.taps[next] == f) {
                sim_.jump();
                ++next;
            }
            step();
        }
    }
    std::optional<hd::Vec2> find(const std::string& image) const { return findImage(sim_.tree(), image); }
    // Empties the list that stop numbers its names from, so it comes last.
    std::vector<TourStop> take() { return std::move(stops_); }

private:
    // Depth first, a node before its children; the first visible match wins. The result is the
    // box's centre: x 100, y 200, width 40, height 20 gives (120, 210).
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
    // A reference, so the caller's options must outlive the tour.
    const TourOptions& options_;
    std::vector<TourStop> stops_;
    int framesRun_ = 0;
    int frameShots_ = 0;
};

// Ask this before indexing a block: operator[] on a const json is undefined for a missing key.
bool has(const json& s, const char* block) { return s.contains(block); }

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
    // A still of the level in play: a little after the second tap, the hero in the air.
    const int inPlay = options.levelPass.taps.size() > 1 ? options.levelPass.taps[1] + 20 : 60;
    tour.follow(options.levelPass, 1, inPlay);
    tour.stop("level-in-play");
    tour.follow(options.levelPass, inPlay, options.levelPass.frames);
    tour.until([](const json& s) { return has(s, "level") && s["level"]["resultShown"].get<bool>(); }, 600);
    tour.wait(5);  // every star shown
    tour.stop("result");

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

    // The autoplayer's taps for the first seconds, then no more jumps: the T-rex catches up.
    tour.follow(options.survivalRun, 1, std::min(options.survivalRun.frames, 12 * 60));
    tour.stop("survival-run");
    // At most 3600 frames, one minute of game time, for the run to end without further jumps.
    tour.until([](const json& s) { return has(s, "survival") && s["survival"]["resultShown"].get<bool>(); },
               60 * 60);
    tour.wait(1);
    tour.stop("survival-over");
    return tour.take();
}
