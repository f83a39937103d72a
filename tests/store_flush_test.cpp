// When the settings store reaches the disk: the player's store at every write, the simulator's
// and solver's only once, when their run ends (or never, with no file).
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "store_folder.h"
#include "store_writer.h"
#include "app/Global.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;
using hd::SettingsStore;

namespace {

class StoreFlushTest : public StoreFolderTest {};

TEST_F(StoreFlushTest, EveryWriteReachesTheFileAtOnce) {
    SettingsStore s;
    s.openFile(path);
    s.setIntegerForKey("star3", 4);
    ASSERT_TRUE(s.flush());
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("star3"), 4);
    EXPECT_FALSE(s.hasUnwrittenChanges());
}

// A save that fails (here the folder is gone) is owed, reported, and written whole by the next
// try once the fault clears; a try with nothing owed writes nothing.
TEST_F(StoreFlushTest, FailedWriteIsRetriedAndSucceedsWhenTheFaultClears) {
    const std::string folder = dir + "/profile";
    fs::create_directory(folder);
    SettingsStore s;
    s.openFile(folder + "/settings.json");
    ASSERT_TRUE(s.retryFailedWrite());
    EXPECT_FALSE(fs::exists(folder + "/settings.json")) << "nothing was owed";

    fs::remove_all(folder);
    s.setIntegerForKey("star3", 4);
    hd::setLogQuiet(true);
    EXPECT_FALSE(s.flush());
    s.setIntegerForKey("lock4", 1);
    EXPECT_FALSE(s.retryFailedWrite()) << "the fault stays";
    hd::setLogQuiet(false);
    EXPECT_EQ(s.lastSaveFailure().problem, SettingsStore::SaveProblem::CannotWrite);
    EXPECT_EQ(s.lastSaveFailure().failures, 2u);
    EXPECT_TRUE(s.hasUnwrittenChanges());

    fs::create_directory(folder);
    EXPECT_TRUE(s.retryFailedWrite());
    EXPECT_EQ(s.lastSaveFailure().problem, SettingsStore::SaveProblem::None);
    EXPECT_FALSE(s.hasUnwrittenChanges());
    SettingsStore back;
    back.openFile(folder + "/settings.json");
    EXPECT_EQ(back.getIntegerForKey("star3"), 4);
    EXPECT_EQ(back.getIntegerForKey("lock4"), 1);
    EXPECT_EQ(readFile(folder + "/settings.json"), readFile(SettingsStore::backupPath(folder + "/settings.json")));
}

// The disk fills up: the save fails and says so in words a player reads, and the file and its
// backup stay as they were, with nothing left beside them.
TEST_F(StoreFlushTest, SaveOnAFullDiskFailsAsSuchAndLeavesTheFileAsItWas) {
    const std::string folder = dir + "/profile";
    fs::create_directory(folder);
    const std::string file = folder + "/settings.json";
    SettingsStore s;
    s.openFile(file);
    s.setIntegerForKey("star1", 3);
    ASSERT_TRUE(s.flush());
    const std::string before = readFile(file);

    const std::string told = dir + "/told.txt";
    pid_t pid = startWriter(file, 1, 2, {0, folder}, told);
    ASSERT_GT(pid, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 11) << "the first save should fail, status " << status;
    EXPECT_EQ(readFile(told), "disk full\n");
    EXPECT_EQ(readFile(file), before);
    EXPECT_EQ(readFile(SettingsStore::backupPath(file)), before);
    for (const auto& entry : fs::directory_iterator(folder))
        EXPECT_EQ(entry.path().filename().string().find(".tmp."), std::string::npos) << entry.path();
}

TEST_F(StoreFlushTest, AtExitWritesOnceWholeAndWithItsBackup) {
    SettingsStore s;
    s.openFile(path);
    s.setFlushMode(SettingsStore::FlushMode::AtExit);
    s.setIntegerForKey("star3", 4);
    ASSERT_TRUE(s.flush());
    s.setFloatForKey("best-score", 37.8f);
    ASSERT_TRUE(s.flush());
    EXPECT_FALSE(fs::exists(path)) << "a put-off flush touched the disk";
    EXPECT_TRUE(s.hasUnwrittenChanges());

    ASSERT_TRUE(s.writeBack());
    EXPECT_FALSE(s.hasUnwrittenChanges());
    EXPECT_FALSE(fs::exists(path + ".tmp"));
    EXPECT_EQ(readFile(path), readFile(SettingsStore::backupPath(path)));
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("star3"), 4);
    EXPECT_EQ(back.getFloatForKey("best-score"), 37.8f);

    // Nothing asked since: the file is left alone, even if someone else changed it meanwhile.
    std::ofstream(path, std::ios::trunc) << "{\"star3\": 1}\n";
    ASSERT_TRUE(s.writeBack());
    EXPECT_EQ(readFile(path), "{\"star3\": 1}\n");
}

TEST_F(StoreFlushTest, AtExitWriteThatFailsIsReportedAndStaysOwed) {
    SettingsStore s;
    s.openFile(dir + "/no-such-folder/settings.json");
    s.setFlushMode(SettingsStore::FlushMode::AtExit);
    s.setIntegerForKey("star1", 3);
    EXPECT_TRUE(s.flush());  // nothing written yet, so nothing failed yet
    hd::setLogQuiet(true);
    EXPECT_FALSE(s.writeBack());
    hd::setLogQuiet(false);
    EXPECT_TRUE(s.hasUnwrittenChanges());
}

TEST_F(StoreFlushTest, AtExitKeepsTheChecksOfAnOpenedFile) {
    // A damaged file is still set aside and the backup read back, as for the player's store.
    std::ofstream(SettingsStore::backupPath(path)) << "{\"star2\": 5}\n";
    std::ofstream(path) << "{\"star2\": ";
    SettingsStore s;
    s.setFlushMode(SettingsStore::FlushMode::AtExit);
    hd::setLogQuiet(true);
    s.openFile(path);
    hd::setLogQuiet(false);
    EXPECT_EQ(s.getIntegerForKey("star2"), 5);
    EXPECT_TRUE(fs::exists(path + ".corrupt"));
}

// A level played in the simulator with a store file: the level it starts is stored (and would
// be flushed at once by the player's store), but the file only appears when the run ends.
TEST_F(StoreFlushTest, SimulatorWritesItsStoreFileOnceWhenItEnds) {
    {
        SimOptions o;
        o.store = path;
        Simulator sim(o);
        sim.startLevel(3);
        sim.frames(30);
        EXPECT_EQ(sim.store().value("userDefaultCurentLevel", 0), 3);
        EXPECT_FALSE(fs::exists(path)) << "the simulator waited on the disk during its run";
    }
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("userDefaultCurentLevel"), 3);
    // The game after it (a desktop host in the same process) is the player's again.
    EXPECT_EQ(SettingsStore::instance().flushMode(), SettingsStore::FlushMode::EveryWrite);
    EXPECT_TRUE(SettingsStore::instance().path().empty());
}

// A run whose progress cannot reach its --store file fails, and says so; one that could saves.
TEST_F(StoreFlushTest, SimulatorRunWhoseProgressIsNotSavedFails) {
    struct Case {
        std::string store;
        int status;
    };
    const Case cases[] = {{dir + "/no-such-folder/settings.json", 1}, {path, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.store);
        const std::string err = dir + "/err.txt";
        const std::string command = std::string(HOPDASH_BINARY_DIR) + "/hopdash_sim --store " + c.store +
                                    " -e 'scene level 3; frames 2' >/dev/null 2>" + err;
        int raw = std::system(command.c_str());
        ASSERT_TRUE(WIFEXITED(raw));
        EXPECT_EQ(WEXITSTATUS(raw), c.status);
        EXPECT_EQ(readFile(err).find("not saved") != std::string::npos, c.status != 0) << readFile(err);
    }
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("userDefaultCurentLevel"), 3);
}

TEST_F(StoreFlushTest, SimulatorWithoutStoreFileKeepsEverythingInMemory) {
    Simulator sim;
    EXPECT_TRUE(sim.storePath().empty());
    EXPECT_TRUE(SettingsStore::instance().path().empty());
    sim.startLevel(2);
    sim.frames(5);
    EXPECT_EQ(sim.store().value("userDefaultCurentLevel", 0), 2);
}

// The progress a second simulator in the same process reads is its own: a fresh, empty store.
TEST_F(StoreFlushTest, EachSimulatorStartsFromAnEmptyStore) {
    {
        Simulator first;
        first.startLevel(4);
        first.frames(5);
    }
    Simulator second;
    EXPECT_EQ(second.store().value("userDefaultCurentLevel", 0), 0);
}

}  // namespace
