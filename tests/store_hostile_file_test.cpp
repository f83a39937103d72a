// Settings files no game wrote: deep nesting, values no reader can take, a file near the read
// limit, and a FIFO or a link where the writer's temporary file would go. The game starts, every
// readable key is read, and what it writes back can always be read again.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "store_folder.h"
#include "app/ProgressKeys.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"

namespace fs = std::filesystem;
using hd::SettingsStore;

namespace {

std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

class HostileStoreFile : public StoreFolderTest {
protected:
    void SetUp() override {
        hd::StoreMerge::setRule(&progressKeyMerge);  // the game's keys are never dropped for room
        StoreFolderTest::SetUp();
    }
    // Opens path as the game would and saves once; the log it wrote.
    std::string openAndSave(SettingsStore& s) {
        hd::setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        s.openFile(path);
        s.setIntegerForKey("star9", 1);
        EXPECT_TRUE(s.flush());
        return ::testing::internal::GetCapturedStderr();
    }
};

// One unreadable value costs its own key only; the rest of the file is read and saved.
TEST_F(HostileStoreFile, ABadValueCostsOnlyItsKey) {
    struct Case {
        const char* what;
        std::string value;
    };
    const Case cases[] = {
        {"number past a double", "1e400"},
        {"lone surrogate", "\"\\ud800\""},
        {"byte that is not UTF-8", "\"caf\xe9\""},
        {"nested 60,000 deep", nested(60000)},
        {"nested one past the limit", nested(17)},
        {"mismatched brackets", "[1}"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(path);
        writeFile(path, "{\"star1\": 5, \"bad\": " + c.value + ", \"star2\": 4, \"lock2\": 1}");
        SettingsStore s;
        std::string log = openAndSave(s);
        EXPECT_EQ(s.getIntegerForKey("star1"), 5);
        EXPECT_EQ(s.getIntegerForKey("star2"), 4);
        EXPECT_EQ(s.getIntegerForKey("lock2"), 1);
        EXPECT_FALSE(s.hasKey("bad"));
        EXPECT_FALSE(fs::exists(path + ".corrupt")) << "one bad value threw the whole file aside";
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_LT(log.size(), 400u) << "the log line repeats the value: " << log.substr(0, 200);
        auto back = nlohmann::json::parse(readFile(path));  // what was written is strict JSON
        EXPECT_FALSE(back.contains("bad"));
        EXPECT_EQ(back["star2"], 4);
    }
}

// A deep value the game does not use, kept within the limit: written back compactly, so the
// file never grows past what the game reads (it was pretty-printed 540 times its size).
TEST_F(HostileStoreFile, WhatIsWrittenIsNeverLargerThanTheGameReads) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    std::string manyNumbers = "{\"star1\": 5";
    for (int i = 0; manyNumbers.size() < SettingsStore::kMostFileBytes - 20; ++i)
        manyNumbers += ",\"k" + std::to_string(i) + "\":1e9";  // each 1e9 would come back as 1000000000.0
    manyNumbers += "}";
    const Case cases[] = {
        {"deep kept value", "{\"star1\": 5, \"deep\": " + nested(16) + "}"},
        {"a megabyte of foreign numbers", manyNumbers},
        {"one 900 KB string", "{\"star1\": 5, \"big\": \"" + std::string(900 * 1024, 'x') + "\"}"},
        {"40,000 foreign strings", [] {
             std::string s = "{\"star1\": 5";
             for (int i = 0; i < 40000; ++i) s += ",\"s" + std::to_string(i) + "\":\"x\"";
             return s + "}";
         }()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_LE(c.bytes.size(), SettingsStore::kMostFileBytes);
        fs::remove(path);
        writeFile(path, c.bytes);
        SettingsStore s;
        std::string log = openAndSave(s);
        EXPECT_LE(std::count(log.begin(), log.end(), '\n'), 2) << "each kind of problem is said once";
        EXPECT_LT(log.size(), 1000u);
        const auto written = fs::file_size(path);
        EXPECT_LE(written, c.bytes.size() + 20);
        EXPECT_LE(written, SettingsStore::kMostFileBytes);
        for (int launch = 0; launch < 2; ++launch) {  // and the launches after read it, always
            SettingsStore again;
            hd::setLogQuiet(true);
            again.openFile(path);
            again.setIntegerForKey("star3", 2 + launch);
            EXPECT_TRUE(again.flush()) << "launch " << launch;
            hd::setLogQuiet(false);
            EXPECT_EQ(again.getIntegerForKey("star1"), 5);
        }
    }
}

// A FIFO at the old temporary name blocked every write for ever; a link there was followed and
// its target overwritten. The temporary file is a new one of the writer's own.
TEST_F(HostileStoreFile, WhateverSitsBesideTheFileIsNeitherFollowedNorWaitedOn) {
    writeFile(path, "{\"star1\": 5}\n");
    const std::string victim = dir + "/victim";
    writeFile(victim, "DATA\n");
    ASSERT_EQ(::mkfifo((path + ".tmp").c_str(), 0644), 0);
    ASSERT_EQ(::symlink(victim.c_str(), (path + ".bak.tmp").c_str()), 0);
    pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        ::alarm(10);  // a write that blocks is killed, and fails the test
        hd::setLogQuiet(true);
        SettingsStore s;
        s.openFile(path);
        s.setIntegerForKey("star2", 3);
        ::_exit(s.flush() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status)) << "the write hung (signal " << WTERMSIG(status) << ")";
    EXPECT_EQ(WEXITSTATUS(status), 0);
    EXPECT_EQ(readFile(victim), "DATA\n");
    struct stat st {};
    ASSERT_EQ(::lstat(path.c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode)) << "the settings file became a link";
    ASSERT_EQ(::lstat(SettingsStore::backupPath(path).c_str(), &st), 0);
    EXPECT_TRUE(S_ISREG(st.st_mode));
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("star1"), 5);
    EXPECT_EQ(back.getIntegerForKey("star2"), 3);
}

}  // namespace
