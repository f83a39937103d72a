// The settings store on a slow or crowded disk: a writer waits for another copy as long as that
// copy is alive and moving, and only what a gone writer left behind is ever cleaned away.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <string>
#include <thread>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "store_folder.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/FileLock.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"

namespace fs = std::filesystem;
using hd::FileLock;
using hd::SettingsStore;

namespace {

// A pid that no process has: a child that has exited and been reaped.
pid_t deadPid() {
    pid_t pid = ::fork();
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

class StoreLockTest : public StoreFolderTest {};

// Another copy holds the lock, and either moves (a slow disk), stands still (stopped in a
// debugger), or is named in the lock file but gone (a child it left keeps the file open).
TEST_F(StoreLockTest, WaitsForAMovingHolderAndStopsOnlyForAStillOrGoneOne) {
    enum class Holder { Moving, Still, Gone };
    struct Case {
        const char* what;
        Holder holder;
        FileLock::State expected;
    };
    const Case cases[] = {
        {"moving for longer than a still holder is waited for", Holder::Moving, FileLock::State::Held},
        {"alive and still", Holder::Still, FileLock::State::Stuck},
        {"gone, its lock kept open", Holder::Gone, FileLock::State::TakenOver},
    };
    constexpr int kMostStillMs = 1500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const pid_t gone = deadPid();
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            FileLock lock(path);
            if (!lock.held()) ::_exit(3);
            if (c.holder == Holder::Gone) {
                int fd = ::open(FileLock::lockPath(path).c_str(), O_WRONLY);
                char text[40];
                int n = std::snprintf(text, sizeof text, "%10ld %20d\n", static_cast<long>(gone), 1);
                if (fd < 0 || ::pwrite(fd, text, static_cast<std::size_t>(n), 0) != n) ::_exit(4);
                ::close(fd);
            }
            (void)!::write(ready[1], "x", 1);
            // Moving: a write that lasts 3 kMostStillMs, a step every 50 ms; else 20 s still.
            const int steps = c.holder == Holder::Moving ? 3 * kMostStillMs / 50 : 400;
            for (int i = 0; i < steps; ++i) {
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
                if (c.holder == Holder::Moving) lock.progress();
            }
            ::_exit(0);
        }
        ::close(ready[1]);
        char byte = 0;
        ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the holder could not take the lock";
        ::close(ready[0]);

        FileLock lock(path, kMostStillMs);
        EXPECT_EQ(lock.state(), c.expected) << lock.problem();
        EXPECT_EQ(lock.mayWrite(), c.expected != FileLock::State::Stuck);
        if (c.expected == FileLock::State::Stuck) {
            EXPECT_NE(lock.problem().find("without progress"), std::string::npos);
            // The next save does not freeze the game for the whole wait again (this one would
            // outlast the holder, and so come back Held, if it waited).
            FileLock again(path, 60000);
            EXPECT_EQ(again.state(), FileLock::State::Stuck);
        }
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    }
}

// A lock taken inside another on the same file, in one copy, goes on at once.
TEST_F(StoreLockTest, ALockInsideAnotherOfTheSameCopyDoesNotWaitOnItself) {
    FileLock outer(path);
    ASSERT_TRUE(outer.held());
    FileLock inner(path, 60000);
    EXPECT_EQ(inner.state(), FileLock::State::TakenOver);
    EXPECT_TRUE(inner.mayWrite());
}

class StoreTemporariesTest : public StoreFolderTest {};

// Temporaries planted beside the settings file, its backup copy and kept runs, by writers alive
// and gone, fresh and old; a save (and the kept runs' clean-up) removes only the abandoned ones.
TEST_F(StoreTemporariesTest, OnlyAbandonedTemporariesAreRemoved) {
    const std::string live = "1";  // init: always there
    const std::string gone = std::to_string(deadPid());
    fs::create_directory(dir + "/replays");
    struct Case {
        std::string name;  // in dir
        bool old;          // last written an hour ago
        bool removed;
    };
    const Case cases[] = {
        {"settings.json.tmp." + live + ".Ab3dEf", false, false},  // another copy mid-write
        {"settings.json.tmp." + gone + ".Ab3dEf", false, true},   // killed mid-write
        {"settings.json.tmp." + live + ".Gh4jKl", true, true},    // no write lasts an hour
        {"settings.json.bak.tmp." + live + ".Ab3dEf", false, false},
        {"settings.json.bak.tmp." + gone + ".Ab3dEf", false, true},
        {"settings.json.tmp.Mn5pQr", false, false},  // an older version's, maybe at work
        {"settings.json.tmp.Mn5pQr.x", true, false},  // not a temporary's name
        {"settings.json.tmp.St6vWx", true, true},
        {"other.json.tmp." + gone + ".Ab3dEf", false, false},  // not the store's
        {"replays/level01-3.replay.tmp." + live + ".Ab3dEf", false, false},
        {"replays/level01-3.replay.tmp." + gone + ".Ab3dEf", false, true},
        {"replays/level02-1.replay.tmp.Yz7aBc", true, true},
        {"replays/notes.txt.tmp." + gone + ".Ab3dEf", false, false},  // not a kept run's
    };
    const auto anHourAgo = fs::file_time_type::clock::now() - std::chrono::hours(1);
    for (const Case& c : cases) {
        writeFile(dir + "/" + c.name, "{\"star1\": 1}");
        if (c.old) fs::last_write_time(dir + "/" + c.name, anHourAgo);
    }

    SettingsStore s;
    s.openFile(path);
    s.setIntegerForKey("star2", 3);
    ASSERT_TRUE(s.flush());
    hd::removeAbandonedTemporariesIn(dir + "/replays", ".replay");

    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(fs::exists(dir + "/" + c.name), !c.removed);
    }
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("star2"), 3);
}

}  // namespace
