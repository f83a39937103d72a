// The settings store: types through the file, defaults, conversions, bad files set aside, and
// flushes that leave a whole file however the process dies.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <random>
#include <sstream>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include "store_folder.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"

#include <nlohmann/json.hpp>

namespace fs = std::filesystem;
using hd::SettingsStore;

namespace {

// The temporary files a writer makes beside path ("settings.json.tmp.XXXXXX").
int temporariesBeside(const std::string& path) {
    // The prefix is built from the file name alone, so "settings.json" gives "settings.json.tmp".
    // A set-aside "settings.json.corrupt" in the same folder does not match and is not counted.
    const std::string prefix = fs::path(path).filename().string() + ".tmp";
    int n = 0;
    // rfind with position 0 can match only at the start of the name, which makes it a starts-with
    // test. The folder must exist, because directory_iterator throws when it does not.
    for (const auto& entry : fs::directory_iterator(fs::path(path).parent_path()))
        if (entry.path().filename().string().rfind(prefix, 0) == 0) ++n;
    return n;
}

// Compares the bytes because == calls -0.0f and 0.0f equal, so a sign lost on the way through the
// file would go unnoticed.
bool sameBits(float a, float b) { return std::memcmp(&a, &b, sizeof a) == 0; }

// GoogleTest does not let TEST and TEST_F share one suite name. The tests that need a folder use
// this name, and the one that works in memory uses SettingsStore.
class SettingsStoreFile : public StoreFolderTest {};

TEST_F(SettingsStoreFile, EachTypeRoundTripsExactlyAndKeepsItsKind) {
    const int ints[] = {0, 4, -7, INT_MAX, INT_MIN};
    // Holds the largest float, the smallest normal one and a negative zero. The literal 16777217
    // is 2^24 + 1, which no float can hold, so the array already has 16777216 and that is what
    // must come back.
    const float floats[] = {37.8f, 0.1f, 4.0f, -0.0f, 1e-30f, 3.4028235e38f, 1.17549435e-38f, 16777217.f,
                            123456.789f};
    {
        SettingsStore s;
        s.openFile(path);
        for (int i : ints) s.setIntegerForKey("i" + std::to_string(i), i);
        // Floats are keyed by index, not by value: std::to_string prints both 1e-30f and
        // 1.17549435e-38f as "0.000000", so two values would land on one key.
        for (std::size_t n = 0; n < std::size(floats); ++n) s.setFloatForKey("f" + std::to_string(n), floats[n]);
        s.setBoolForKey("on", true);
        s.setBoolForKey("off", false);
        ASSERT_TRUE(s.flush());
    }
    SettingsStore back;
    back.openFile(path);
    // 5 ints, 9 floats and 2 bools make 16 keys. The count catches an extra key, which the lookups
    // below would not notice.
    EXPECT_EQ(back.allValues().size(), std::size(ints) + std::size(floats) + 2);
    for (int i : ints) {
        SCOPED_TRACE(i);
        const auto& v = back.allValues().at("i" + std::to_string(i));
        ASSERT_TRUE(std::holds_alternative<int>(v));
        EXPECT_EQ(std::get<int>(v), i);
    }
    for (std::size_t n = 0; n < std::size(floats); ++n) {
        SCOPED_TRACE(floats[n]);
        const auto& v = back.allValues().at("f" + std::to_string(n));
        // If 4.0f were written as plain 4 it would come back as an int. The kind is checked first
        // because std::get throws on the wrong alternative.
        ASSERT_TRUE(std::holds_alternative<float>(v)) << "a float must stay a float, even 4.0";
        EXPECT_TRUE(sameBits(std::get<float>(v), floats[n]));
    }
    EXPECT_TRUE(back.getBoolForKey("on"));
    // The default is the opposite of the stored value, so a lost "off" key would read as true and
    // fail here.
    EXPECT_FALSE(back.getBoolForKey("off", true));
    ASSERT_TRUE(std::holds_alternative<bool>(back.allValues().at("off")));

    // Readable by a person: ints as ints, floats in their short form.
    std::string text = readFile(path);
    // The comma belongs to the pattern: it shows that the number ends there, so "4.0" for the int
    // or a long tail of digits after 37.8 would not match.
    EXPECT_NE(text.find("\"i4\": 4,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"f0\": 37.8,"), std::string::npos) << text;
    EXPECT_NE(text.find("\"on\": true"), std::string::npos) << text;
}

TEST_F(SettingsStoreFile, AbsentKeysGiveTheDefaultAndAMissingFileIsAFreshStart) {
    SettingsStore s;
    s.openFile(path);
    EXPECT_TRUE(s.allValues().empty());
    EXPECT_EQ(s.getIntegerForKey("star3"), 0);
    // Asks for the same absent key again with another default. Had the first call stored its 0,
    // this one would return 0 and not 9.
    EXPECT_EQ(s.getIntegerForKey("star3", 9), 9);
    EXPECT_EQ(s.getFloatForKey("best-score", 2.5f), 2.5f);
    EXPECT_TRUE(s.getBoolForKey("keyGameSoundMusic", true));
    EXPECT_FALSE(fs::exists(path)) << "reading alone must not create the file";
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    s.setIntegerForKey("star3", 4);
    ASSERT_TRUE(s.flush());
    SettingsStore back;
    back.openFile(path);
    EXPECT_EQ(back.getIntegerForKey("star3"), 4);
    EXPECT_EQ(back.getIntegerForKey("star4", -1), -1);
}

TEST(SettingsStore, GettersConvertBetweenTypes) {
    struct Case {
        const char* what;
        SettingsStore::Value stored;
        int asInt;
        float asFloat;
        bool asBool;
    };
    // Each row gives one stored value and what the three getters make of it. 3e9f is past INT_MAX
    // (2147483647), so the int getter returns the caller's default, -1, while the float and bool
    // getters still use the value.
    const Case cases[] = {
        {"int", 3, 3, 3.f, true},
        {"zero int", 0, 0, 0.f, false},
        {"float truncates toward zero", 2.9f, 2, 2.9f, true},
        {"negative float", -2.9f, -2, -2.9f, true},
        {"tiny float is non-zero", 0.001f, 0, 0.001f, true},
        {"float past int range gives the int default", 3e9f, -1, 3e9f, true},
        {"true", true, 1, 1.f, true},
        {"false", false, 0, 0.f, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SettingsStore s;
        // The alternative held by the variant picks the setter, so "k" is stored as the kind the
        // row names and any conversion happens in the getters under test.
        std::visit([&](auto v) {
            if constexpr (std::is_same_v<decltype(v), int>) s.setIntegerForKey("k", v);
            else if constexpr (std::is_same_v<decltype(v), float>) s.setFloatForKey("k", v);
            else s.setBoolForKey("k", v);
        }, c.stored);
        EXPECT_EQ(s.getIntegerForKey("k", -1), c.asInt);
        EXPECT_EQ(s.getFloatForKey("k", -1.f), c.asFloat);
        // The default is the opposite of the expected answer, so a getter that merely fell back to
        // it would fail.
        EXPECT_EQ(s.getBoolForKey("k", !c.asBool), c.asBool);
    }
}

TEST_F(SettingsStoreFile, DamagedFileIsMovedAsideWithOneLineAndDefaultsAreRead) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The last row is valid JSON but not an object, so a successful parse alone does not make a
    // settings file.
    const Case cases[] = {
        {"garbage", std::string("\x89PNG\r\n\x1a\n garbage", 16)},
        {"empty file", ""},
        {"cut short", "{\"star3\": 4, \"lock4\": "},
        {"not an object", "[1, 2, 3]"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        writeFile(path, c.bytes);
        // The log has to be on, as its text is checked below. Capture covers openFile alone, so
        // the line count is that call's own output.
        hd::setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        SettingsStore s;
        s.openFile(path);
        std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_TRUE(s.allValues().empty());
        EXPECT_EQ(s.getIntegerForKey("star3"), 0);
        EXPECT_FALSE(fs::exists(path));
        ASSERT_TRUE(fs::exists(path + ".corrupt"));
        EXPECT_EQ(readFile(path + ".corrupt"), c.bytes) << "the old bytes must be kept as they were";
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        // The space after the path matters: without it, the longer "settings.json.corrupt" name in
        // the same line would satisfy this check too.
        EXPECT_NE(log.find(path + " "), std::string::npos) << log;
        EXPECT_NE(log.find(path + ".corrupt"), std::string::npos) << log;

        // Saving afterwards writes a fresh file and leaves the set-aside one alone.
        s.setIntegerForKey("star1", 2);
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readFile(path + ".corrupt"), c.bytes);
        SettingsStore back;
        back.openFile(path);
        EXPECT_EQ(back.getIntegerForKey("star1"), 2);
        // Frees the name for the next case, whose bad file would otherwise be set aside as
        // ".corrupt.1".
        fs::remove(path + ".corrupt");
        // The flush above also wrote a backup. Left in place, the next case would recover star1 =
        // 2 from it and not start empty.
        fs::remove(SettingsStore::backupPath(path));
    }
}

TEST_F(SettingsStoreFile, AWrongValueIsKeptAsItStandsAndEveryOtherKeyIsRead) {
    struct Case {
        const char* what;
        std::string json;  // the value under "star2"
    };
    const Case cases[] = {
        {"string", "\"5\""},
        {"null", "null"},
        {"nested object", "{\"v\": 4}"},
        {"array", "[5]"},
        {"int past 32 bits", "99999999999"},
        {"negative int past 32 bits", "-99999999999"},
        {"float past float range", "1e300"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Parsing and dumping brings the text to the form that dump() gives for the value read
        // back below: {"v": 4} becomes {"v":4}. Without this step, spacing alone would fail the
        // comparison.
        const std::string bad = nlohmann::json::parse(c.json).dump();
        // The value is pasted in as raw JSON text, since the setters could not produce a string, a
        // null or an array here. 37.5 is exact in binary, so it can be compared with ==.
        writeFile(path, "{\"lock2\": 1, \"star1\": 5, \"best-score\": 37.5, \"star2\": " + c.json + "}");
        hd::setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        SettingsStore s;
        s.openFile(path);
        std::string log = ::testing::internal::GetCapturedStderr();

        EXPECT_EQ(s.getIntegerForKey("star1"), 5);
        EXPECT_EQ(s.getIntegerForKey("lock2"), 1);
        EXPECT_EQ(s.getFloatForKey("best-score"), 37.5f);
        EXPECT_EQ(s.getIntegerForKey("star2", -1), -1) << "a wrong value reads as the default";
        EXPECT_FALSE(fs::exists(path + ".corrupt")) << "a file that parses is not set aside";
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find("\"star2\""), std::string::npos) << log;

        // Saving other keys writes the wrong value back as it stood; setting the key replaces it.
        s.setIntegerForKey("star3", 4);
        ASSERT_TRUE(s.flush());
        auto onDisk = nlohmann::json::parse(readFile(path));
        // The store cannot offer this value through its getters, yet it must carry it through a
        // save. 99999999999, for example, must not come back clipped to an int or dropped.
        EXPECT_EQ(onDisk["star2"].dump(), bad);
        EXPECT_EQ(onDisk["star1"], 5);
        EXPECT_EQ(onDisk["star3"], 4);
        s.setIntegerForKey("star2", 3);
        ASSERT_TRUE(s.flush());
        SettingsStore back;
        back.openFile(path);
        EXPECT_EQ(back.getIntegerForKey("star2"), 3);
        // The five are lock2, star1, best-score, star2 and star3: the new star2 has taken the
        // place of the wrong value and sits beside the others as an ordinary one.
        EXPECT_EQ(back.allValues().size(), 5u);
    }
}

TEST_F(SettingsStoreFile, ADamagedFileIsReadBackFromTheLastGoodCopy) {
    {
        SettingsStore s;
        s.openFile(path);
        s.setIntegerForKey("star1", 5);
        s.setIntegerForKey("lock2", 1);
        ASSERT_TRUE(s.flush());
        s.setIntegerForKey("star2", 4);  // the newest generation must be the one read back
        ASSERT_TRUE(s.flush());
    }
    const std::string good = readFile(path);
    // After a flush the backup equals the main file, so it holds star2 as well and not just the
    // generation before.
    EXPECT_EQ(readFile(SettingsStore::backupPath(path)), good);
    struct Case {
        const char* what;
        std::string bytes;
    };
    // Each row breaks the good text differently: half of it leaves the object unclosed, and
    // swapping the first colon for a semicolon keeps the length but spoils the syntax.
    const Case cases[] = {
        {"cut in half", good.substr(0, good.size() / 2)},
        {"one byte damaged", std::string(good).replace(good.find(':'), 1, ";")},
        {"emptied", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Writes past the store, straight to the main file, so the backup stays whole for openFile
        // to fall back on.
        writeFile(path, c.bytes);
        hd::setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        SettingsStore s;
        s.openFile(path);
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(s.getIntegerForKey("star1"), 5);
        EXPECT_EQ(s.getIntegerForKey("lock2"), 1);
        EXPECT_EQ(s.getIntegerForKey("star2"), 4);
        EXPECT_EQ(readFile(path + ".corrupt"), c.bytes);
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(SettingsStore::backupPath(path)), std::string::npos) << log;
        // No setter runs before this flush, so the recovery itself must leave the store with
        // something to write. Otherwise path would stay without a good file.
        ASSERT_TRUE(s.flush());
        EXPECT_EQ(readFile(path), good) << "the next save writes the recovered values";
        // Only the set-aside file is removed. The backup has to stay, since the next case is
        // recovered from it too.
        fs::remove(path + ".corrupt");
    }
}

TEST_F(SettingsStoreFile, AFileThatCannotBeReadIsNeverMovedNorOverwritten) {
    struct Case {
        const char* what;
        // Kept as a function and run one at a time in the loop, because all the cases need the
        // same path.
        std::function<void()> make;  // puts the thing at path
    };
    // With its braces the file is three bytes over the limit, and it would parse as an empty
    // object. Its size is thus the one reason to refuse it.
    const std::string big(SettingsStore::kMostFileBytes + 1, ' ');
    std::vector<Case> cases = {
        {"a directory", [&] { fs::create_directory(path); }},
        {"a link to nothing", [&] { fs::create_symlink(dir + "/gone.json", path); }},
        {"a FIFO", [&] { ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/zero", [&] { fs::create_symlink("/dev/zero", path); }},
        {"a file past the size limit", [&] { writeFile(path, "{" + big + "}"); }},
    };
    if (::geteuid() != 0)  // root reads whatever the permissions say
        cases.push_back({"a file we may not read", [&] {
                             writeFile(path, "{\"star1\": 5}");
                             fs::permissions(path, fs::perms::none);
                         }});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        c.make();
        // symlink_status looks at the link itself. A call that follows links would report what
        // /dev/zero is and miss that the link had been replaced.
        const auto before = fs::symlink_status(path).type();
        hd::setLogQuiet(false);
        ::testing::internal::CaptureStderr();
        SettingsStore s;
        s.openFile(path);  // must return at once, also for the FIFO and /dev/zero
        std::string log = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(std::count(log.begin(), log.end(), '\n'), 1) << log;
        EXPECT_NE(log.find(path), std::string::npos) << log;
        EXPECT_TRUE(s.allValues().empty());
        EXPECT_EQ(s.path(), "") << "the game plays on in memory";
        s.setIntegerForKey("star1", 2);
        // Differs from a store that was never given a file, whose flush returns true: here a file
        // was asked for and refused, so the caller must learn that nothing was kept.
        EXPECT_FALSE(s.flush()) << "nothing was saved, so the flush must not say it was";
        EXPECT_EQ(fs::symlink_status(path).type(), before) << "left as it was";
        EXPECT_FALSE(fs::exists(path + ".corrupt"));
        EXPECT_FALSE(fs::exists(SettingsStore::backupPath(path)));
        std::error_code ec;
        // Restores access only on a regular file, because fs::permissions follows links and would
        // act on their target. remove_all below deletes a link without touching what it points to.
        if (fs::is_regular_file(fs::symlink_status(path))) fs::permissions(path, fs::perms::owner_all, ec);
        fs::remove_all(path);
    }
}

// One store opens three bad files in turn at the same path. The first takes the plain ".corrupt"
// name and later ones get a number, so no earlier bytes are replaced.
TEST_F(SettingsStoreFile, ASecondBadFileDoesNotOverwriteTheFirst) {
    writeFile(path, "first");
    SettingsStore s;
    hd::setLogQuiet(true);
    s.openFile(path);
    writeFile(path, "second");
    s.openFile(path);
    writeFile(path, "third");
    s.openFile(path);
    hd::setLogQuiet(false);
    EXPECT_EQ(readFile(path + ".corrupt"), "first");
    EXPECT_EQ(readFile(path + ".corrupt.1"), "second");
    EXPECT_EQ(readFile(path + ".corrupt.2"), "third");
}

TEST_F(SettingsStoreFile, NonFiniteFloatIsRefusedSoTheFileStaysReadable) {
    SettingsStore s;
    s.openFile(path);
    s.setFloatForKey("best-score", 37.8f);
    hd::setLogQuiet(true);
    // JSON has no way to write NaN or infinity, and nlohmann's dump turns them into null. The
    // setter must drop them: best-score keeps its 37.8 and last-score never comes into being.
    s.setFloatForKey("best-score", std::nanf(""));
    s.setFloatForKey("last-score", INFINITY);
    hd::setLogQuiet(false);
    ASSERT_TRUE(s.flush());
    SettingsStore back;
    back.openFile(path);
    EXPECT_FALSE(fs::exists(path + ".corrupt"));
    EXPECT_EQ(back.getFloatForKey("best-score"), 37.8f);
    EXPECT_FALSE(back.hasKey("last-score"));
}

TEST_F(SettingsStoreFile, FailedFlushIsReportedNotClaimedAsSaved) {
    SettingsStore s;
    s.openFile(dir + "/no-such-folder/settings.json");
    s.setIntegerForKey("star1", 3);
    hd::setLogQuiet(true);
    EXPECT_FALSE(s.flush());
    hd::setLogQuiet(false);

    SettingsStore memoryOnly;  // no file: nothing to fail
    memoryOnly.setIntegerForKey("star1", 3);
    EXPECT_TRUE(memoryOnly.flush());
}

// What the written hook heard: (path, bytes) per file, in order.
std::vector<std::pair<std::string, std::string>> heardWrites;
// The list is global and outlives a test, so whoever uses it must clear it before counting.
void recordWrite(const std::string& path, const std::string& bytes) { heardWrites.emplace_back(path, bytes); }

// The web host copies every written file to the browser's storage through this hook, so it
// must hear each file that reached the disk, with its exact bytes, and nothing that did not.
TEST_F(SettingsStoreFile, WrittenHookHearsEachFileThatWasWrittenAndNoFailedOne) {
    heardWrites.clear();
    SettingsStore::setWrittenHook(&recordWrite);
    SettingsStore s;
    s.openFile(path);
    s.setIntegerForKey("star1", 3);
    ASSERT_TRUE(s.flush());
    // One flush writes two files, the settings and then their backup, and the hook hears them in
    // that order.
    ASSERT_EQ(heardWrites.size(), 2u);
    EXPECT_EQ(heardWrites[0].first, path);
    EXPECT_EQ(heardWrites[0].second, readFile(path));
    EXPECT_EQ(heardWrites[1].first, SettingsStore::backupPath(path));
    EXPECT_EQ(heardWrites[1].second, readFile(SettingsStore::backupPath(path)));

    heardWrites.clear();
    SettingsStore unwritable;
    unwritable.openFile(dir + "/no-such-folder/settings.json");
    unwritable.setIntegerForKey("star1", 3);
    hd::setLogQuiet(true);
    EXPECT_FALSE(unwritable.flush());
    hd::setLogQuiet(false);
    EXPECT_TRUE(heardWrites.empty());
    // The hook belongs to the class and not to one store, so left in place it would go on
    // recording the writes of later tests.
    SettingsStore::setWrittenHook(nullptr);
}

// Two complete sets of values that differ in every key.
constexpr int kKeys = 200;
// Key kinds go round int, float, bool. Between sets 0 and 1, key0 is 0 or 100000, key1 is 0.1 or
// 1.1 and key2 is true or false, so one key from the wrong set is enough to show a mix.
void fillSet(SettingsStore& s, int set) {
    for (int k = 0; k < kKeys; ++k) {
        std::string key = "key" + std::to_string(k);
        switch (k % 3) {
            case 0: s.setIntegerForKey(key, set * 100000 + k); break;
            case 1: s.setFloatForKey(key, static_cast<float>(set) + static_cast<float>(k) * 0.1f); break;
            default: s.setBoolForKey(key, ((k + set) % 2) == 0); break;
        }
    }
}
// Builds the wanted set in memory and compares the whole maps, so a missing or extra key fails as
// surely as a wrong value.
bool holdsSet(const SettingsStore& s, int set) {
    SettingsStore expected;
    fillSet(expected, set);
    return s.allValues() == expected.allValues();
}

TEST_F(SettingsStoreFile, FlushKilledAtAnyMomentLeavesOneWholeSet) {
    std::mt19937 delays(20240611);  // fixed seed: the same kill moments every run
    // A pause of 0 to 4 ms after the first complete flush, meant to spread the kills over the
    // writer's loop.
    std::uniform_int_distribution<long> delayNs(0, 4'000'000);
    int killedMidWrite = 0;
    const int rounds = 200;
    for (int round = 0; round < rounds; ++round) {
        SCOPED_TRACE(round);
        // The child reports its first finished flush through this pipe. Killing it earlier could
        // leave no file at all in the first round.
        int ready[2];
        ASSERT_EQ(::pipe(ready), 0);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child must leave through _exit and never return from the test, or a second process
        // would run on through the rest of the suite. The codes 2, 3 and 4 tell which step failed.
        if (pid == 0) {
            ::close(ready[0]);
            SettingsStore s;
            s.openFile(path);
            fillSet(s, 0);
            if (!s.flush()) ::_exit(2);
            if (::write(ready[1], "r", 1) != 1) ::_exit(3);  // one whole set is on disk from here on
            for (int i = 1;; ++i) {
                // The sets alternate, so each flush replaces every value and a half-written file
                // could not pass for either set.
                fillSet(s, i % 2);
                if (!s.flush()) ::_exit(4);
            }
        }
        ::close(ready[1]);
        char byte = 0;
        // The parent has closed its own write end, so if the child dies early this read returns 0
        // and does not wait forever.
        ssize_t got = ::read(ready[0], &byte, 1);
        ::close(ready[0]);
        timespec pause{0, delayNs(delays)};
        if (got == 1) ::nanosleep(&pause, nullptr);
        ::kill(pid, SIGKILL);
        int status = 0;
        // The child is reaped before the checks on got and status, so a failed check does not
        // leave it behind.
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_EQ(got, 1) << "the writer failed before its first flush";
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the writer stopped on its own, status " << status;

        // Has to be counted before the next round, whose first flush clears leftover temporaries.
        if (temporariesBeside(path) > 0) ++killedMidWrite;
        SettingsStore check;
        hd::setLogQuiet(true);
        check.openFile(path);
        hd::setLogQuiet(false);
        // openFile may fall back to the backup, so good values alone would not prove the main file
        // whole. A set-aside file gives a torn one away.
        ASSERT_FALSE(fs::exists(path + ".corrupt")) << "the file was not whole after a kill";
        ASSERT_TRUE(holdsSet(check, 0) || holdsSet(check, 1))
            << "the file mixes the two sets: " << check.allValues().size() << " keys";
    }
    // Otherwise the kills all fell between flushes and the test proved nothing.
    EXPECT_GT(killedMidWrite, 0);
    // The next save clears what killed writers left behind, so they never pile up.
    SettingsStore last;
    last.openFile(path);
    last.setIntegerForKey("star1", 1);
    ASSERT_TRUE(last.flush());
    EXPECT_EQ(temporariesBeside(path), 0);
    std::printf("[          ] %d of %d kills landed while the new file was being written\n", killedMidWrite,
                rounds);
}

}  // namespace
