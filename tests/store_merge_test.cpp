// Two copies of the game on one settings file: each write merges what the other stored, so no
// star goes down and no level relocks, and writers never tear the file or lose a pass.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "store_folder.h"
#include "store_writer.h"
#include "app/ProgressKeys.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"

namespace fs = std::filesystem;
using hd::SettingsStore;

namespace {

class StoreMergeTest : public StoreFolderTest {
protected:
    void SetUp() override {
        hd::StoreMerge::setRule(&progressKeyMerge);
        StoreFolderTest::SetUp();
    }
};

// The two-copies story in one process: A and B open the same file, each plays a little and
// saves; whatever the order, every pass of either is kept.
TEST_F(StoreMergeTest, EachCopysProgressSurvivesTheOthersWrites) {
    SettingsStore a, b;
    a.openFile(path);
    b.openFile(path);  // B read the file before A's pass

    a.setIntegerForKey("star1", 3);
    a.setIntegerForKey("lock2", 1);
    ASSERT_TRUE(a.flush());
    b.setIntegerForKey("star2", 5);
    b.setIntegerForKey("lock3", 1);
    b.setIntegerForKey("keyGamePlayTotal", 1);  // B's home menu: it never saw A's count
    ASSERT_TRUE(b.flush());
    EXPECT_EQ(b.getIntegerForKey("star1"), 3) << "B's write took in A's pass";

    // A goes back to its home menu: an idle old copy must not wipe B's work.
    a.setIntegerForKey("keyGamePlayTotal", 1);
    ASSERT_TRUE(a.flush());
    SettingsStore back;
    back.openFile(path);
    for (const char* key : {"star1", "lock2", "star2", "lock3"}) {
        SCOPED_TRACE(key);
        EXPECT_EQ(back.getIntegerForKey(key), std::string(key) == "star1" ? 3 : key[0] == 's' ? 5 : 1);
    }
}

TEST_F(StoreMergeTest, EachKeyMergesByItsRule) {
    struct Case {
        const char* key;
        int stored;    // what the other copy wrote
        int mine;      // what this copy sets (or -1: this copy does not set it)
        int expected;  // in the file after this copy's write
    };
    const Case cases[] = {
        {"star4", 5, 2, 5},                      // a worse retry does not lower the best
        {"star4", 2, 5, 5},                      // a better one raises it
        {"lock5", 1, 0, 1},                      // a level never relocks
        {"keyGamePlayTotal", 9, 3, 11},          // a count: 9 stored, and this copy counted 2 more since
        {"keyGamePlayTotal", 9, -1, 9},          // it read 1; a count it did not touch is the stored one
        {"keyGameStarTotal", 12, 7, 12},         //
        {"userDefaultCurentLevel", 7, 3, 3},     // Latest: what this copy set wins
        {"userDefaultCurentLevel", 7, -1, 7},    // and what it did not set is the stored one
        {"keyGameSoundMusic", 0, -1, 0},         // a switch turned off elsewhere stays off
        {"someone-elses-key", 4, -1, 4},         //
        {"someone-elses-key", 4, 8, 8},          //
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.key) + " stored " + std::to_string(c.stored) + " mine " + std::to_string(c.mine));
        fs::remove(path);
        fs::remove(SettingsStore::backupPath(path));
        SettingsStore mine;
        mine.openFile(path);
        mine.setIntegerForKey(c.key, 1);  // an older value this copy read or wrote before
        ASSERT_TRUE(mine.flush());
        SettingsStore other;
        other.openFile(path);
        other.setIntegerForKey(c.key, c.stored);
        ASSERT_TRUE(other.flush());
        if (c.mine >= 0) mine.setIntegerForKey(c.key, c.mine);
        mine.setIntegerForKey("star50", 1);  // something to write
        ASSERT_TRUE(mine.flush());
        SettingsStore back;
        back.openFile(path);
        EXPECT_EQ(back.getIntegerForKey(c.key), c.expected);
        EXPECT_EQ(mine.getIntegerForKey(c.key), c.expected) << "the merged value is the copy's own from then on";
    }
}

// What a browser tab does when it hears another tab saved: take it in, without writing.
TEST_F(StoreMergeTest, MergeStoredTakesInAnotherCopysSaveWithoutWriting) {
    SettingsStore a, b;
    a.openFile(path);
    b.openFile(path);
    b.setIntegerForKey("userDefaultCurentLevel", 4);
    a.setIntegerForKey("star1", 4);
    a.setIntegerForKey("userDefaultCurentLevel", 9);
    ASSERT_TRUE(a.flush());
    const std::string before = readFile(path);
    ASSERT_TRUE(b.mergeStored());
    EXPECT_EQ(readFile(path), before);
    EXPECT_EQ(b.getIntegerForKey("star1"), 4);
    EXPECT_EQ(b.getIntegerForKey("userDefaultCurentLevel"), 4) << "B's own unsaved setting stays B's";
}

// Separate processes writing at once, each its own level and many times over: the file is
// always whole, every write reports success, and every writer's last stars are there. Also on
// a disk whose every fsync takes 300 ms, where one write waits seconds for the others.
TEST_F(StoreMergeTest, WritersInSeparateProcessesNeverTearTheFileNorLoseAPass) {
    struct Case {
        const char* disk;
        int fsyncMs;  // 0: the disk as it is
        int writers, writes, rounds;
    };
    const Case cases[] = {{"plain", 0, 4, 40, 3}, {"slow fsync", 300, 4, 4, 1}};
    for (const Case& c : cases) {
        for (int round = 0; round < c.rounds; ++round) {
            SCOPED_TRACE(std::string(c.disk) + " disk, round " + std::to_string(round));
            fs::remove(path);
            std::vector<pid_t> pids;
            for (int w = 0; w < c.writers; ++w) {
                pid_t pid = startWriter(path, w, c.writes, {c.fsyncMs, ""});
                ASSERT_GE(pid, 0);
                pids.push_back(pid);
            }
            int lost = 0;
            for (pid_t pid : pids) {
                int status = 0;
                ASSERT_EQ(::waitpid(pid, &status, 0), pid);
                if (!(WIFEXITED(status) && WEXITSTATUS(status) == 0)) ++lost;
                EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write was lost, status " << status;
            }
            auto onDisk = nlohmann::json::parse(readFile(path));
            for (int w = 0; w < c.writers; ++w) {
                EXPECT_EQ(onDisk.value("star" + std::to_string(w + 1), 0), 5) << onDisk.dump();
                EXPECT_EQ(onDisk.value("lock" + std::to_string(w + 2), 0), 1) << onDisk.dump();
            }
            EXPECT_EQ(onDisk.value("keyGamePlayTotal", 0), c.writers * c.writes) << "every copy's every count";
            EXPECT_FALSE(fs::exists(path + ".corrupt"));
            if (lost) std::printf("[ lost     ] %s disk: %d of %d writers lost a write\n", c.disk, lost, c.writers);
        }
    }
}

}  // namespace
