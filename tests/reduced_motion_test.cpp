// Less motion, as a player or the browser asks for it (the simulator's `reduce-motion on`):
// what only decorates stands still, and nothing of play changes.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "common/Replay.h"
#include "sim_fixture.h"

using nlohmann::json;

namespace {

// The box of the first node drawn with `image`, or null.
json boxOf(const json& node, const std::string& image) {
    if (node.is_object()) {
        if (node.value("image", "") == image) return node["box"];
        // Depth first, a node before its children and siblings in order, so with several matches
        // the first one met wins. A null result means this branch lacks the image and the search
        // goes on.
        for (const json& child : node.value("children", json::array()))
            if (json found = boxOf(child, image); !found.is_null()) return found;
    }
    return nullptr;
}

class ReducedMotion : public SimTest {
protected:
    // Commands are split at ';' alone: "scene home; frames 10" runs "scene home", then " frames
    // 10" with its leading space. The ASSERT leaves only this function, so after a refused command
    // the rest are skipped but the calling test goes on.
    void run(const std::string& commands) {
        std::string line;
        for (std::size_t at = 0; at < commands.size();) {
            // With no further ';', find gives npos and min turns it into the size; at then becomes
            // size + 1, which ends the loop.
            std::size_t end = std::min(commands.find(';', at), commands.size());
            line = commands.substr(at, end - at);
            ASSERT_EQ(sim->execute(line).rfind("ok", 0), 0u) << line;
            at = end + 1;
        }
    }
    // Whether the picture's box changes over a second and a half of frames.
    bool moves(const std::string& image) {
        json first = boxOf(sim->tree(), image);
        EXPECT_FALSE(first.is_null()) << image << " is not on the screen";
        // Each frame is compared with the first box, not with the one before, and the first
        // difference ends the loop. Only a still picture costs all 90 frames. A picture that
        // leaves the screen gives null, which also counts as a change.
        for (int i = 0; i < 90; ++i) {
            sim->frames(1);
            if (boxOf(sim->tree(), image) != first) return true;
        }
        return false;
    }
};

TEST_F(ReducedMotion, DecorationsStandStillWhenAskedAndMoveOtherwise) {
    struct Case {
        const char* name;
        const char* reach;  // simulator commands
        const char* image;  // what moves by itself there
    };
    const Case cases[] = {
        {"the home menu's Play", "scene home; frames 10", "home-button-play.png"},
        {"the home menu's picture", "scene home; frames 10", "home-ball.png"},
        {"a level's block on the level list", "scene select; frames 10", "img-map-block.png"},
        {"the pause menu's companion", "scene level 1; frames 60; jump; frames 30; escape; frames 40", "pause_lupa.png"},
        {"the HUD's life icon at a death", "scene level 1; frames 60; jump; frames 40", "icon-vemo.png"},
    };
    for (const Case& c : cases) {
        // The moving pass proves that the picture does move there; without it, the calm pass would
        // also succeed on a picture that never moves.
        for (bool calm : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (calm ? ", calm" : ", moving"));
            newGame();
            // Set before the screen is reached, so the whole way there runs under it, and set to
            // "off" outright so that the moving pass does not lean on a default.
            run(std::string("reduce-motion ") + (calm ? "on" : "off"));
            run(c.reach);
            EXPECT_EQ(moves(c.image), !calm);
        }
    }
}

TEST_F(ReducedMotion, ARunPlaysOutTheSame) {
    for (const char* file : {"level01.replay", "level13.replay"}) {
        SCOPED_TRACE(file);
        std::string error;
        auto replay = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/" + file, error);
        ASSERT_TRUE(replay) << error;
        json ends[2];
        for (int calm = 0; calm < 2; ++calm) {
            // Both runs start from the replay's own seed, which leaves the motion setting as the
            // only intended difference between them.
            newGame({.seed = replay->seed});
            run(calm ? "reduce-motion on" : "reduce-motion off");
            json s = playReplay(*sim, *replay);
            ends[calm] = {{"level", s["level"]}, {"hero", s["hero"]}, {"frame", s["frame"]}};
        }
        EXPECT_EQ(ends[0], ends[1]);
    }
}

}  // namespace
