// The stored replays: each must still pass its level, and a replay must play out the same way
// every time it is played.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/base/Random.h"
#include "common/Replay.h"
#include "tools/sim/Simulator.h"

using nlohmann::json;

namespace {

const std::string kReplayDir = std::string(HOPDASH_SOURCE_DIR) + "/tests/replays";

std::vector<std::string> replayFiles() {
    std::vector<std::string> files;
    std::error_code ec;
    auto isReplayName = [](const std::string& n) {  // levelNN.replay
        return n.size() == 14 && n.rfind("level", 0) == 0 && std::isdigit(static_cast<unsigned char>(n[5])) &&
               std::isdigit(static_cast<unsigned char>(n[6])) && n.substr(7) == ".replay";
    };
    for (const auto& entry : std::filesystem::directory_iterator(kReplayDir, ec))
        if (isReplayName(entry.path().filename().string())) files.push_back(entry.path().string());
    std::sort(files.begin(), files.end());
    return files;
}

// The replays were recorded against the generated assets: the hero's and the blocks' sizes come
// from the images, so without them every collision is different.
bool haveAssets() { return std::filesystem::exists(std::string(HOPDASH_RESOURCES) + "/hero.png"); }

Replay loadReplay(const std::string& file) {
    std::string error;
    std::optional<Replay> r = Replay::load(file, error);
    if (!r) ADD_FAILURE() << error;
    return r.value_or(Replay{});
}

struct Played {
    json state;
    std::size_t treeHash = 0;
    uint32_t nextGameRandom = 0;  // where both random streams stood at the end
    float nextEffectRandom = 0;
};

void takeRandoms(Played& p) {
    p.nextGameRandom = hd::Random::next32();
    p.nextEffectRandom = hd::Random::effect01();
}

// A replay on a simulator of its own, as `hopdash_sim --replay` plays it.
Played playFresh(const Replay& replay, uint64_t seed) {
    SimOptions options;
    options.seed = seed;
    Simulator sim(options);
    Played p;
    p.state = playReplay(sim, replay);
    p.treeHash = std::hash<std::string>{}(sim.tree().dump());
    takeRandoms(p);
    return p;
}

const char* verdictFor(int stars) {
    static const char* const kVerdicts[] = {"bad jump !", "good jump !", "cool jump !", "great jump !",
                                            "perfect jump !"};
    return kVerdicts[std::clamp(stars, 1, 5) - 1];
}

int starsFor(int lives, int lifeCount) {
    return std::min(5, static_cast<int>(std::lround(lives * 5.0 / lifeCount)));
}

// What a passed level looks like at the end of its replay.
void expectPassed(const json& state, const Replay& replay) {
    ASSERT_TRUE(state.contains("level")) << "no level scene at the end: " << state.dump();
    const json& level = state["level"];
    EXPECT_EQ(level["number"], replay.level);
    EXPECT_EQ(level["state"], 3);
    EXPECT_TRUE(level["resultShown"].get<bool>());
    EXPECT_GE(state["hero"]["x"].get<double>(), 996.0);
    const int lives = level["lives"].get<int>();
    const int lifeCount = level["lifeCount"].get<int>();
    ASSERT_GT(lives, 0) << "the run ended in game over";
    const int stars = starsFor(lives, lifeCount);
    EXPECT_EQ(level["starCount"], stars);
    EXPECT_EQ(level["starsShown"], stars) << "the replay ends before every star was shown";
    EXPECT_EQ(level["verdict"], verdictFor(stars));
    if (lives == lifeCount) {
        EXPECT_EQ(stars, 5);
        EXPECT_EQ(level["verdict"], "perfect jump !");
    }
}

class StoredReplay : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override {
        if (!haveAssets()) GTEST_SKIP() << "no generated assets under " << HOPDASH_RESOURCES;
        replay = loadReplay(GetParam());
    }
    Replay replay;
};

TEST_P(StoredReplay, PassesItsLevel) {
    const std::string file = std::filesystem::path(GetParam()).filename().string();
    EXPECT_EQ(file, "level" + std::string(replay.level < 10 ? "0" : "") + std::to_string(replay.level) + ".replay")
        << "the file name and the level inside disagree";
    Played p = playFresh(replay, replay.seed);
    expectPassed(p.state, replay);
}

TEST_P(StoredReplay, PlaysBitIdenticallyTwice) {
    Played a = playFresh(replay, replay.seed);
    Played b = playFresh(replay, replay.seed);
    EXPECT_EQ(a.state.dump(), b.state.dump());
    EXPECT_EQ(a.treeHash, b.treeHash);
    EXPECT_EQ(a.nextGameRandom, b.nextGameRandom);
}

// The solver keeps one simulator and starts each trial with the seed and a new level scene; that
// must play exactly as a new simulator does, or its replays would not replay.
TEST_P(StoredReplay, ReseededLevelOnOneSimulatorPlaysAsANewOne) {
    Played fresh = playFresh(replay, replay.seed);

    SimOptions options;
    options.seed = replay.seed + 1;
    Simulator sim(options);
    // Leave some history behind first: another run of the same level that dies at once.
    sim.startLevel(replay.level);
    sim.jump();
    sim.frames(200);
    sim.state();  // hands over the effects heard so far
    hd::Random::seed(replay.seed);
    Played reused;
    reused.state = playReplay(sim, replay);
    reused.treeHash = std::hash<std::string>{}(sim.tree().dump());
    takeRandoms(reused);

    // Everything but the clock of the simulator: the level, the hero, and the effects heard,
    // whose random choices (the cheer on passing) show whether the seed took.
    for (json* s : {&reused.state, &fresh.state}) {
        s->erase("frame");
        s->erase("time");
    }
    EXPECT_EQ(reused.state.dump(), fresh.state.dump());
    EXPECT_EQ(reused.treeHash, fresh.treeHash);
    EXPECT_EQ(reused.nextGameRandom, fresh.nextGameRandom);
    EXPECT_EQ(reused.nextEffectRandom, fresh.nextEffectRandom);
}

std::string testName(const ::testing::TestParamInfo<std::string>& info) {
    return std::filesystem::path(info.param).stem().string();
}

INSTANTIATE_TEST_SUITE_P(Files, StoredReplay, ::testing::ValuesIn(replayFiles()), testName);
GTEST_ALLOW_UNINSTANTIATED_PARAMETERIZED_TEST(StoredReplay);

// Every level can be passed, and each has a stored pass that the test above plays.
TEST(ReplayFiles, EveryLevelIsStored) {
    for (int level = 1; level <= 50; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "/level%02d.replay", level);
        EXPECT_TRUE(std::filesystem::exists(kReplayDir + name)) << name;
    }
}

// Levels 1 to 4 draw random numbers only for sounds: another seed must not change the run.
TEST(ReplaySeed, StillCourseIgnoresTheSeed) {
    if (!haveAssets()) GTEST_SKIP() << "no generated assets under " << HOPDASH_RESOURCES;
    for (int level = 1; level <= 4; ++level) {
        char name[32];
        std::snprintf(name, sizeof name, "/level%02d.replay", level);
        if (!std::filesystem::exists(kReplayDir + name)) continue;
        Replay replay = loadReplay(kReplayDir + name);
        SCOPED_TRACE(name);
        Played own = playFresh(replay, replay.seed);
        Played other = playFresh(replay, replay.seed + 7777);
        expectPassed(other.state, replay);
        EXPECT_EQ(other.state["level"]["starCount"], own.state["level"]["starCount"]);
        EXPECT_EQ(other.state["hero"]["x"], own.state["hero"]["x"]);
    }
}

}  // namespace
