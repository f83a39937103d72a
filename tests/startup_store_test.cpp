// A settings file crowded with values the game does not use, read the way each host starts:
// the game's own keys behind them (a star, an unlock) must survive the first save, in the file
// and in its backup. Only the real start-up order shows this: a rule set after the file is read
// comes too late to say which values are the game's.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include <nlohmann/json.hpp>

#include "shell_run.h"
#include "store_folder.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"
#include "tools/sim/Simulator.h"

namespace {

class StartUpStore : public StoreFolderTest {
protected:
    void SetUp() override {
        StoreFolderTest::SetUp();
        writeHostileFile();
        // No rule yet, as in a fresh process: the start-up must set it before it reads.
        hd::StoreMerge::setRule(nullptr);
    }
    // 3,000 foreign values fill more than the room kept for such values; the game's come last.
    void writeHostileFile() {
        std::string text = "{";
        for (int i = 0; i < 3000; ++i) text += "\"foreign" + std::to_string(10000 + i) + "\": " + std::to_string(i) + ", ";
        writeFile(path, text + "\"lock2\": 1, \"star1\": 5}");
        std::filesystem::remove(hd::SettingsStore::backupPath(path));
    }
    void expectProgressKept(const std::string& file) {
        auto stored = nlohmann::json::parse(readFile(file), nullptr, false);
        ASSERT_TRUE(stored.is_object()) << file;
        EXPECT_EQ(stored.value("star1", 0), 5) << file;
        EXPECT_EQ(stored.value("lock2", 0), 1) << file;
    }
};

// The programs themselves, started on level 1 as a player or a script starts them: the desktop
// saves on the way in (the level's start-up) and both save at the end; each write must keep the
// game's keys, and what the game read must hold them (the simulator prints its store).
TEST_F(StartUpStore, EachProgramKeepsTheGamesKeysBehindAFloodOfForeignOnes) {
    const std::string bin = HOPDASH_BINARY_DIR;
    struct Case {
        const char* program;
        std::string command;
        bool printsStore;  // its last line is the store as the game read it
    };
    const Case cases[] = {
        {"desktop",
         "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + bin + "/hopdash_desktop --software --settings " + path +
             " --level 1 --frames 30",
         false},
        {"simulator", bin + "/hopdash_sim --store " + path + " --level 1 -e 'frames 30; store'", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.program);
        writeHostileFile();
        const ShellRun run = runShell(c.command + " 2>/dev/null");
        ASSERT_EQ(run.status, 0) << c.command;
        expectProgressKept(path);
        expectProgressKept(hd::SettingsStore::backupPath(path));
        if (c.printsStore) {
            const std::string last = run.out.substr(run.out.rfind('\n', run.out.size() - 2) + 1);
            const auto read = nlohmann::json::parse(last, nullptr, false);
            EXPECT_EQ(read.value("star1", 0), 5) << last.substr(0, 200);
            EXPECT_EQ(read.value("lock2", 0), 1);
        }
    }
}

// In one process, as the tools build their simulators: what the game reads while it plays.
TEST_F(StartUpStore, TheSimulatorReadsTheGamesKeysBehindAFloodOfForeignOnes) {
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
    expectProgressKept(hd::SettingsStore::backupPath(path));
}

}  // namespace
