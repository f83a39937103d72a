// A game in the simulator for each test, what it has let the player hear, and a wait on what
// it shows. The fixtures of the level, menu and survival tests derive from it.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/platform/RecordingAudioEngine.h"
#include "tools/sim/Simulator.h"

class SimTest : public ::testing::Test {
protected:
    std::unique_ptr<Simulator> sim;
    std::vector<std::string> heard;  // every effect since the last clearHeard() (state() hands each out once)
    int frame = 0;  // frames stepped through step() and until(); the level fixture counts from a start

    void SetUp() override { newGame(); }

    // A new game in place of the old one: the old one goes first, one game per process at a time.
    void newGame(const SimOptions& options = {}) {
        sim.reset();
        sim = std::make_unique<Simulator>(options);
    }

    nlohmann::json st() {
        nlohmann::json j = sim->state();
        for (auto& e : j["effects"]) heard.push_back(e.get<std::string>());
        return j;
    }
    void clearHeard() {
        st();
        heard.clear();
    }
    // How often effect was heard since the last clearHeard(), up to now.
    int timesHeard(const std::string& effect) {
        st();
        return static_cast<int>(std::count(heard.begin(), heard.end(), effect));
    }

    // The screen on show, by its scene's class.
    std::string scene() { return st()["scene"].get<std::string>(); }
    // Steps until that screen is on show, five seconds at most.
    void waitForScene(const std::string& name) {
        for (int i = 0; i < 300 && scene() != name; ++i) sim->frames(1);
        ASSERT_EQ(scene(), name);
    }
    // The picture of the button the keyboard's ring is on, or "(none)" while it does not show.
    std::string ringOn() {
        nlohmann::json s = st();
        return s.contains("focus") ? s["focus"]["image"].get<std::string>() : std::string("(none)");
    }

    // Steps n frames and keeps what they played in heard, so a check right after a wait sees it.
    void step(int n = 1) {
        sim->frames(n);
        frame += n;
        for (std::string& e : sim->audio().takeEffects()) heard.push_back(std::move(e));
    }
    // Steps until pred holds; false if it never did within the limit.
    bool until(const std::function<bool()>& pred, int maxFrames = 60 * 30) {
        for (int i = 0; i < maxFrames; ++i) {
            if (pred()) return true;
            step();
        }
        return pred();
    }
};

// The centre of a node's box on screen, from the tree the simulator reports.
inline hd::Vec2 boxCentre(const nlohmann::json& node) {
    const nlohmann::json& b = node["box"];
    return {b[0].get<float>() + b[2].get<float>() / 2, b[1].get<float>() + b[3].get<float>() / 2};
}

// The nodes of a tree the simulator reports that match pred, in tree order. A button's own
// pictures are its children and carry its image name: with wholeButtons a button counts once.
inline void collectNodes(const nlohmann::json& n, const std::function<bool(const nlohmann::json&)>& pred,
                         bool wholeButtons, std::vector<nlohmann::json>& out) {
    if (pred(n)) out.push_back(n);
    if (wholeButtons && n["type"].get<std::string>().rfind("MenuItem", 0) == 0) return;
    if (n.contains("children"))
        for (const nlohmann::json& c : n["children"]) collectNodes(c, pred, wholeButtons, out);
}
inline std::vector<nlohmann::json> findAll(const nlohmann::json& root,
                                           const std::function<bool(const nlohmann::json&)>& pred,
                                           bool wholeButtons = true) {
    std::vector<nlohmann::json> out;
    collectNodes(root, pred, wholeButtons, out);
    return out;
}
