// A settings file crowded with values the game does not use, read the way each host starts:
// the game's own keys behind them (a star, an unlock) must survive the first save, in the file
// and in its backup. Only the real start-up order shows this: a rule set after the file is read
// comes too late to say which values are the game's.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include <nlohmann/json.hpp>

#include "store_folder.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"
#include "tools/sim/Simulator.h"

namespace {

class StartUpStore : public StoreFolderTest {
protected:
    void SetUp() override {
        StoreFolderTest::SetUp();
        // 3,000 foreign values fill more than the room kept for such values; the game's come last.
        std::string text = "{";
        for (int i = 0; i < 3000; ++i) text += "\"foreign" + std::to_string(10000 + i) + "\": " + std::to_string(i) + ", ";
        writeFile(path, text + "\"lock2\": 1, \"star1\": 5}");
        // No rule yet, as in a fresh process: the host must set it before it reads.
        hd::StoreMerge::setRule(nullptr);
    }
    void expectProgressKept(const std::string& file) {
        auto stored = nlohmann::json::parse(readFile(file), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << file;
        EXPECT_EQ(stored.value("star1", 0), 5) << file;
        EXPECT_EQ(stored.value("lock2", 0), 1) << file;
    }
};

TEST_F(StartUpStore, TheDesktopKeepsTheGamesKeysBehindAFloodOfForeignOnes) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + std::string(HOPDASH_BINARY_DIR) +
                                "/hopdash_desktop --software --settings " + path + " --level 1 --frames 30 >/dev/null 2>&1";
    ASSERT_EQ(std::system(command.c_str()), 0);
    expectProgressKept(path);
    expectProgressKept(hd::SettingsStore::backupPath(path));
}

TEST_F(StartUpStore, TheSimulatorKeepsTheGamesKeysBehindAFloodOfForeignOnes) {
    {
        SimOptions options;
        options.store = path;
        options.startLevel = 1;
        Simulator sim(options);
        sim.frames(30);
        // What the game reads while it plays: the level list would show level 2 locked.
        const nlohmann::json read = sim.store();
        EXPECT_EQ(read.value("star1", 0), 5) << read.dump().substr(0, 200);
        EXPECT_EQ(read.value("lock2", 0), 1);
        ASSERT_TRUE(sim.saveProgress());
    }
    expectProgressKept(path);
}

}  // namespace
