// The simulator's own commands for the menus: starting the home menu and the level list
// directly, their blocks in `state`, and a touch the host cancels; and what its program loads.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Math.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/PngCheck.h"
#include "tools/sim/Simulator.h"

using namespace hd;
using nlohmann::json;

namespace {

// The centre on screen of the first node showing this image, if one is shown.
std::optional<Vec2> imageCentre(const json& n, const std::string& image) {
    if (n.value("image", "") == image && n["visible"].get<bool>()) {
        const json& b = n["box"];
        return Vec2(b[0].get<float>() + b[2].get<float>() / 2, b[1].get<float>() + b[3].get<float>() / 2);
    }
    if (n.contains("children"))
        for (const json& c : n["children"])
            if (auto p = imageCentre(c, image)) return p;
    return std::nullopt;
}

void storeInt(const std::string& key, int value) {
    SettingsStore::instance().setIntegerForKey(key, value);
    SettingsStore::instance().flush();
}

class SimMenus : public ::testing::Test {
protected:
    std::unique_ptr<Simulator> sim = std::make_unique<Simulator>();

    json run(const std::string& cmd) {
        std::string out = sim->execute(cmd);
        EXPECT_EQ(out.rfind("ok", 0), 0u) << cmd << ": " << out;
        return sim->state();
    }
};

TEST_F(SimMenus, SceneCommandsStartTheMenusDirectly) {
    run("scene level 3");
    json s = run("scene select");
    EXPECT_EQ(s["scene"], "SelectLevelScene");
    EXPECT_FALSE(s.contains("level"));
    EXPECT_EQ(s["select"], json({{"page", 1}, {"busy", false}, {"pageLabel", "8/50"}, {"starTotal", 0}, {"lastLevel", 3}}))
        << "level 3 was started last";

    s = run("scene home");
    EXPECT_EQ(s["scene"], "HomeScene");
    EXPECT_FALSE(s.contains("select"));
    EXPECT_EQ(s["home"], json({{"musicSwitch", true}, {"soundSwitch", true}}));
    EXPECT_EQ(s["music"]["track"], "home.mp3");

    EXPECT_EQ(sim->execute("scene nowhere").rfind("error: scene: usage: scene level N | scene survival | scene home", 0), 0u);
}

TEST_F(SimMenus, HomeBlockFollowsTheSwitches) {
    run("scene home");
    json s = run("tap 900 600");  // music switch
    EXPECT_EQ(s["home"], json({{"musicSwitch", false}, {"soundSwitch", true}}));
    EXPECT_FALSE(s["music"]["playing"]);
    s = run("tap 820 600");  // sound switch
    EXPECT_EQ(s["home"], json({{"musicSwitch", false}, {"soundSwitch", false}}));
    // A new home menu switches both on again, and the block says so.
    s = run("scene home");
    EXPECT_EQ(s["home"], json({{"musicSwitch", true}, {"soundSwitch", true}}));
}

TEST_F(SimMenus, SelectBlockShowsThePageOfTheLastLevelAndTheStarsOfOpenLevels) {
    struct Case {
        int storedLast, lastLevel, page;
        const char* label;
    };
    const Case cases[] = {{0, 1, 1, "8/50"}, {20, 20, 3, "24/50"}, {49, 49, 7, "50/50"}, {99, 50, 7, "50/50"}};
    for (const Case& c : cases) {
        SCOPED_TRACE("last level stored " + std::to_string(c.storedLast));
        storeInt("userDefaultCurentLevel", c.storedLast);
        storeInt("lock2", 1);
        storeInt("star1", 3);
        storeInt("star2", 2);
        storeInt("star9", 5);  // level 9 is locked: its stars are not counted
        json s = run("scene select");
        EXPECT_EQ(s["select"], json({{"page", c.page},
                                     {"busy", false},
                                     {"pageLabel", c.label},
                                     {"starTotal", 5},
                                     {"lastLevel", c.lastLevel}}));
    }
}

TEST_F(SimMenus, SelectBlockIsBusyWhileAPageSlides) {
    run("scene select");
    json s = run("tap 880 110");  // next
    EXPECT_EQ(s["select"]["page"], 2);
    EXPECT_EQ(s["select"]["pageLabel"], "16/50");
    EXPECT_TRUE(s["select"]["busy"]);
    s = run("tap 880 110");  // within the slide: ignored
    EXPECT_EQ(s["select"]["page"], 2);
    s = run("wait 1");
    EXPECT_FALSE(s["select"]["busy"]);
}

// A system gesture that takes a press away must never press the button under it.
TEST_F(SimMenus, ACancelledTouchPressesNothing) {
    run("scene home");
    run("press 300 176");  // the play button
    json s = run("cancel");
    s = run("wait 1");
    EXPECT_EQ(s["scene"], "HomeScene") << "the cancelled press on play opened the level list";

    // On a level's result screen, over "try again".
    std::string error;
    auto pass = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay", error);
    ASSERT_TRUE(pass) << error;
    playReplay(*sim, *pass);
    run("wait 6");
    ASSERT_TRUE(sim->state()["level"]["resultShown"]);
    auto tryAgain = imageCentre(sim->tree(), "img-tryagain.png");
    ASSERT_TRUE(tryAgain) << "no try again button on the result screen";
    const std::string at = std::to_string(tryAgain->x) + " " + std::to_string(tryAgain->y);
    uint64_t before = sim->state()["frame"];
    run("press " + at);
    run("cancel");
    run("release " + at);
    s = run("wait 1");
    EXPECT_TRUE(s["level"]["resultShown"]) << "the cancelled press on try again started the level again";
    EXPECT_GT(s["frame"].get<uint64_t>(), before);

    // The same press, released: it does start again (so the point was on the button).
    run("tap " + at);
    s = run("wait 1");
    EXPECT_FALSE(s["level"]["resultShown"]);
    EXPECT_EQ(s["level"]["state"], 4);
}

}  // namespace

// ---- the program: SDL only for pictures ----

namespace {

struct ProgramRun {
    int status = -1;
    std::string err;
};

// Runs the simulator binary with the loader naming every library it maps on standard error.
ProgramRun simulatorProcess(const std::string& args) {
    const std::string errFile = std::string(HOPDASH_BINARY_DIR) + "/sim-libraries-" + std::to_string(::getpid()) + ".txt";
    const std::string command = "LD_DEBUG=files " + std::string(HOPDASH_BINARY_DIR) + "/hopdash_sim " + args +
                                " >/dev/null 2>" + errFile;
    ProgramRun r;
    int raw = std::system(command.c_str());
    r.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    std::ifstream in(errFile);
    r.err.assign(std::istreambuf_iterator<char>(in), {});
    std::remove(errFile.c_str());
    return r;
}

bool mapsSdl(const ProgramRun& r) { return r.err.find("libSDL2-2.0.so") != std::string::npos; }

}  // namespace

// SDL and the sixty libraries it brings cost a fresh run more than a whole replay: a run that
// takes no picture must not load them, and one that does must still draw.
TEST(SimulatorProgram, LoadsSdlOnlyForItsFirstPicture) {
#ifdef HOPDASH_TOOLS_LINK_SHOTS
    GTEST_SKIP() << "this build links the drawing backend into the simulator";
#endif
    ProgramRun play = simulatorProcess("--replay " + std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay");
    ASSERT_EQ(play.status, 0);
    EXPECT_FALSE(mapsSdl(play)) << "a replay without pictures loaded SDL";

    const std::string shot = std::string(HOPDASH_BINARY_DIR) + "/sim-shot-" + std::to_string(::getpid()) + ".png";
    ProgramRun pictured = simulatorProcess("-e \"scene level 1; wait 1; shot " + shot + "\"");
    ASSERT_EQ(pictured.status, 0);
    EXPECT_TRUE(mapsSdl(pictured));
    std::ifstream png(shot, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(png)), {});
    std::remove(shot.c_str());
    ImageSize size;
    std::string problem;
    ASSERT_TRUE(checkPng(bytes, size, problem)) << problem;
    EXPECT_EQ(size.width, 960);
    EXPECT_EQ(size.height, 640);
}
