// The runs a desktop game keeps beside its settings: the best and the last few of each level
// and of the survival run, written whole, and a folder's damaged or foreign files reported once
// and never played.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>

#include "common/KeptRuns.h"

namespace fs = std::filesystem;

namespace {

// Builds small made-up replays, hands them to a KeptRuns store over a scratch folder, and compares
// what the store lists with what the folder holds. The helpers give valid runs that differ in the
// few fields the store ranks by: stars, frames and distance. Opening a second store on the same
// folder shows what survives on disk, and files written straight into it before opening show what
// the reader refuses. Problems reach the tests as lines gathered in one shared list.
Replay levelRun(int level, Replay::End end, int stars, int frames) {
    Replay r;
    r.level = level;
    r.frames = frames;
    // A replay's taps must be in order and below its frame count, so frames has to be at least 20
    // here: 100 frames give taps 10 and 50.
    r.taps = {10, frames / 2};
    r.end = end;
    r.stars = stars;
    r.seed = static_cast<uint64_t>(frames);
    return r;
}

Replay survivalRun(int metres) {
    Replay r;
    r.survival = true;
    // The length grows with the distance, so 120 metres take 2500 frames, and the added 100 keeps
    // the tap at frame 5 inside even the shortest run.
    r.frames = metres * 20 + 100;
    r.taps = {5};
    r.end = Replay::End::Caught;
    r.distance = metres;
    return r;
}

class Kept : public ::testing::Test {
protected:
    fs::path dir;
    std::vector<std::string> reports;
    void SetUp() override {
        char tmpl[] = "/tmp/hopdash-kept-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = fs::path(tmpl) / "replays";
    }
    void TearDown() override { fs::remove_all(dir.parent_path()); }
    KeptRuns open(KeptRuns::Mirror mirror = {}) {
        return KeptRuns(dir.string(), [this](const std::string& line) { reports.push_back(line); }, std::move(mirror));
    }
    std::vector<std::string> ids(KeptRuns& k) {
        std::vector<std::string> out;
        for (const auto& r : k.runs()) out.push_back(r.id);
        return out;
    }
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string joinedReports() const {
        std::string all;
        for (const auto& line : reports) all += line + "\n";
        return all;
    }
};

TEST_F(Kept, TheBestPassAndTheLastFewOfEachLevelAndTheLongestSurvivalRunStay) {
    KeptRuns k = open();
    EXPECT_TRUE(k.runs().empty()) << "no folder yet";
    using E = Replay::End;
    for (const Replay& r : {levelRun(3, E::Passed, 2, 900), levelRun(3, E::Lost, 0, 700), levelRun(3, E::Passed, 4, 1200),
                            levelRun(3, E::Passed, 4, 1000), levelRun(3, E::Left, 0, 300), levelRun(3, E::Passed, 3, 800),
                            levelRun(9, E::Lost, 0, 500), survivalRun(50), survivalRun(120), survivalRun(80),
                            survivalRun(30), survivalRun(60)})
        ASSERT_TRUE(k.keep(r));
    // Runs are numbered 1 to 12 in the order kept, across levels and survival alike. Level 3 got 1
    // to 6 and keeps its last three, 4 to 6, newest first. Its best is run 4, which therefore has
    // two entries, while the 120 metre run 9 has left the last three and stays only as
    // survival-best.
    const std::vector<std::string> expected = {"level03-best", "level03-6", "level03-5", "level03-4", "level09-7",
                                               "survival-best", "survival-12", "survival-11", "survival-10"};
    EXPECT_EQ(ids(k), expected);
    EXPECT_EQ(k.find("level03-best")->replay.frames, 1000) << "four stars, and of those the fewest frames";
    EXPECT_EQ(k.find("survival-best")->replay.distance, 120);
    EXPECT_EQ(k.find("level09-best"), nullptr) << "a lost attempt is no best pass";
    EXPECT_EQ(files().size(), expected.size()) << "the trimmed files are gone and no temporary is left";

    KeptRuns again = open();
    EXPECT_EQ(ids(again), expected) << "read back from the folder";
    EXPECT_EQ(again.find("level03-5")->replay.toText(), k.find("level03-5")->replay.toText());
    EXPECT_NE(KeptRuns::describe(*again.find("level03-best")).find("level 3, passed with 4 stars (best)"), std::string::npos);
    // The highest number in the folder is survival-12, so this level 3 run becomes 13 although the
    // level's own last was 6.
    EXPECT_TRUE(again.keep(levelRun(3, E::Lost, 0, 100)));
    EXPECT_EQ(again.find("level03-13")->replay.frames, 100) << "numbers go on from the folder's";
    EXPECT_TRUE(reports.empty()) << reports.front();
}

TEST_F(Kept, DamagedAndForeignFilesAreReportedOnceAndNeverPlayed) {
    fs::create_directories(dir);
    Replay good = levelRun(2, Replay::End::Passed, 5, 600);
    writeFile("level02-1.replay", good.toText());
    const std::string text = good.toText();
    struct Bad {
        const char* file;
        std::string text;
        const char* says;
    };
    Replay otherLevel = levelRun(6, Replay::End::Lost, 0, 400);
    std::string otherRules = text;
    otherRules.replace(otherRules.find("rules 1"), 7, "rules 7");
    const Bad bad[] = {
        {"level03-best.replay", "\x89PNG garbage", "not a replay"},
        {"level05-2.replay", text.substr(0, text.size() - 5), "ends before its 'end' line"},
        {"level04-3.replay", otherLevel.toText(), "holds a run of level 6"},
        {"level02-4.replay", otherRules, "rules"},
        {"notes.txt", "my notes", "not named as this game names its runs"},
        {"level02-x.replay", text, "not named as this game names its runs"},
        {"level08-5.replay", std::string(KeptRuns::kMostFileBytes + 1, '#'), "larger"},
    };
    for (const Bad& b : bad) writeFile(b.file, b.text);
    ASSERT_EQ(::mkfifo((dir / "level01-6.replay").c_str(), 0600), 0);
    writeFile("level02-1.replay.tmp.Ab12Cd", "hopdash-repl");  // a write cut short: not reported

    KeptRuns k = open();
    EXPECT_EQ(ids(k), std::vector<std::string>{"level02-1"});
    // A line for each file that could be a kept run (the FIFO too), one for the two foreign names.
    ASSERT_EQ(reports.size(), std::size(bad) - 2 + 1 + 1) << ::testing::PrintToString(reports);
    for (const Bad& b : bad) {
        SCOPED_TRACE(b.file);
        auto line = std::find_if(reports.begin(), reports.end(),
                                 [&](const std::string& l) { return l.find(b.file) != std::string::npos; });
        ASSERT_NE(line, reports.end());
        EXPECT_NE(line->find(b.says), std::string::npos) << *line;
    }

    reports.clear();
    EXPECT_TRUE(k.keep(levelRun(3, Replay::End::Passed, 1, 900)));
    EXPECT_TRUE(reports.empty()) << "reported when read, not again";
    EXPECT_EQ(k.find("level03-best")->replay.frames, 900) << "a damaged best is no best to beat";
    std::ifstream in(dir / "notes.txt");
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "my notes") << "a foreign file is left alone";
}

TEST_F(Kept, ARunTooLongToKeepIsReportedAndWritesNothing) {
    KeptRuns k = open();
    Replay endless = survivalRun(100000);
    endless.frames = Replay::kMostFrames;
    endless.taps.clear();
    // Tap numbers of seven digits or more make the text long, while their order and range stay
    // valid, so the run is refused for its size alone.
    for (int f = 1000000; f < Replay::kMostFrames; f += 20) endless.taps.push_back(f);
    EXPECT_FALSE(k.keep(endless));
    ASSERT_EQ(reports.size(), 1u);
    EXPECT_NE(reports[0].find("too long to keep"), std::string::npos) << reports[0];
    EXPECT_TRUE(k.runs().empty());
    // Either outcome will do: the folder was never made, or it was made and left empty.
    EXPECT_TRUE(!fs::exists(dir) || fs::is_empty(dir));
}

// Two windows on one profile: each opened its kept runs at launch, then both keep an attempt
// at the same moments, ten rounds. One copy passes with 5 stars, the other with 4 in fewer frames.
TEST_F(Kept, TwoCopiesInTwoProcessesNeverShareAnIdNorBeatABetterBestNorTrimTheOthersNewest) {
    constexpr int kRounds = 10;
    int go[2][2], done[2];
    ASSERT_EQ(::pipe(done), 0);
    pid_t copies[2];
    for (int copy = 0; copy < 2; ++copy) {
        ASSERT_EQ(::pipe(go[copy]), 0);
        copies[copy] = ::fork();
        ASSERT_GE(copies[copy], 0);
        if (copies[copy] == 0) {
            // Each copy notes the numbered files it wrote: "id frames".
            FILE* log = std::fopen((dir.parent_path() / ("wrote-" + std::to_string(copy))).c_str(), "w");
            KeptRuns::Mirror mirror{[&](const std::string& file, const std::string& text) {
                                        if (file.find("best") != std::string::npos) return;
                                        std::istringstream in(text);
                                        std::string error;
                                        auto r = Replay::parse(in, error);
                                        std::fprintf(log, "%s %d\n", file.c_str(), r ? r->frames : -1);
                                        std::fflush(log);
                                    },
                                    {}};
            KeptRuns k(dir.string(), [](const std::string& line) { std::fprintf(stderr, "%s\n", line.c_str()); }, mirror);
            bool ok = true;
            for (int round = 0; round < kRounds; ++round) {
                char c;
                if (::read(go[copy][0], &c, 1) != 1) ::_exit(2);
                ok = k.keep(copy == 0 ? levelRun(1, Replay::End::Passed, 5, 1000 + 10 * round)
                                      : levelRun(1, Replay::End::Passed, 4, 500 + round)) && ok;
                if (::write(done[1], "x", 1) != 1) ::_exit(2);
            }
            ::_exit(ok ? 0 : 1);
        }
    }
    for (int round = 0; round < kRounds; ++round) {
        for (auto& pipe : go) ASSERT_EQ(::write(pipe[1], "x", 1), 1);
        char both[2];
        for (int got = 0; got < 2;) {
            const ssize_t n = ::read(done[0], both, 2 - got);
            ASSERT_GT(n, 0);
            got += static_cast<int>(n);
        }
    }
    for (pid_t pid : copies) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    }

    std::map<std::string, int> wrote;  // id -> frames of the run written under it
    int writes = 0;
    for (int copy = 0; copy < 2; ++copy) {
        std::ifstream in(dir.parent_path() / ("wrote-" + std::to_string(copy)));
        std::string file;
        for (int frames; in >> file >> frames; ++writes) wrote[file] = frames;
    }
    EXPECT_EQ(writes, 2 * kRounds);
    EXPECT_EQ(wrote.size(), static_cast<std::size_t>(2 * kRounds)) << "no two attempts were given one id";
    const std::vector<std::string> kept = {"level01-18.replay", "level01-19.replay", "level01-20.replay",
                                           "level01-best.replay"};
    EXPECT_EQ(files(), kept) << "the last three attempts of both copies, and nothing either trimmed too few";
    KeptRuns k = open();
    for (const char* id : {"level01-18", "level01-19", "level01-20"}) {
        SCOPED_TRACE(id);
        ASSERT_NE(k.find(id), nullptr);
        EXPECT_EQ(k.find(id)->replay.frames, wrote[id + std::string(".replay")]) << "the file holds what was written last";
    }
    ASSERT_NE(k.find("level01-best"), nullptr);
    EXPECT_EQ(k.find("level01-best")->replay.stars, 5) << "the 4-star passes never replaced the other copy's 5 stars";
    EXPECT_EQ(k.find("level01-best")->replay.frames, 1000);
}

// A file planted with a number as high as a name can carry, or higher: every run still gets a
// name within the limit, the last three attempts are listed, and a name past the limit is
// left alone as foreign.
TEST_F(Kept, APlantedHighNumberNeitherBreaksNumberingNorLosesARun) {
    struct Case {
        const char* planted;
        int level;
        const char* afterwards;  // the planted run's name at the end, "" when trimmed
    };
    const Case cases[] = {
        {"level01-999999999", 1, ""},                  // renumbered with the rest, then the oldest
        {"level07-999999998", 7, "level07-1"},         // the next takes the last number, then all count from 1
        {"level01-1000000000", 1, "level01-1000000000"},  // past the limit: foreign
        {"survival-99999999999999999999", 0, "survival-99999999999999999999"},  // fits no number
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.planted);
        fs::remove_all(dir);
        fs::create_directories(dir);
        reports.clear();
        writeFile(c.planted + std::string(".replay"),
                  (c.level ? levelRun(c.level, Replay::End::Lost, 0, 77) : survivalRun(7)).toText());
        // What a page's storage would hold: it follows every write, removal and renaming.
        std::set<std::string> mirrored = {c.planted + std::string(".replay")};
        KeptRuns::Mirror mirror{[&](const std::string& file, const std::string&) { mirrored.insert(file); },
                                [&](const std::string& file) { mirrored.erase(file); }};
        for (int attempt = 1; attempt <= 5; ++attempt) {
            KeptRuns launch = open(mirror);  // each a launch of its own, reading what the last one left
            ASSERT_TRUE(launch.keep(levelRun(1, Replay::End::Lost, 0, 100 + attempt)));
        }
        KeptRuns k = open();
        std::vector<int> level1;
        for (const auto& run : k.runs()) {
            EXPECT_LE(run.number, KeptRuns::kMostNumber) << run.id;
            if (run.replay.level == 1 && !run.replay.survival && run.replay.frames != 77)
                level1.push_back(run.replay.frames);
        }
        EXPECT_EQ(level1, (std::vector<int>{105, 104, 103})) << ::testing::PrintToString(ids(k));
        for (const std::string& file : files()) {
            if (file == c.afterwards + std::string(".replay")) continue;
            const std::string tail = fs::path(file).stem().string().substr(file.find('-') + 1);
            EXPECT_TRUE(tail == "best" || tail.size() <= 9) << file << " is past the names' limit";
        }
        if (*c.afterwards)
            EXPECT_TRUE(fs::exists(dir / (c.afterwards + std::string(".replay")))) << ::testing::PrintToString(files());
        else
            EXPECT_EQ(files().size(), 3u) << ::testing::PrintToString(files());
        EXPECT_EQ(std::vector<std::string>(mirrored.begin(), mirrored.end()), files());
    }
}

// Ten thousand files of no name of ours: one line, and nothing opened but what can be listed
// (the two oldest numbered files, FIFOs here, would be told if they were).
TEST_F(Kept, AFloodOfForeignFilesIsToldInOneLineAndOnlyListableRunsAreOpened) {
    fs::create_directories(dir);
    constexpr int kForeign = 10000;
    for (int i = 0; i < kForeign; ++i) std::ofstream(dir / ("junk-" + std::to_string(i) + ".replay"));
    ASSERT_EQ(::mkfifo((dir / "level01-1.replay").c_str(), 0600), 0);
    ASSERT_EQ(::mkfifo((dir / "level01-2.replay").c_str(), 0600), 0);
    for (int n = 3; n <= 5; ++n)
        writeFile("level01-" + std::to_string(n) + ".replay", levelRun(1, Replay::End::Lost, 0, 100 + n).toText());

    KeptRuns k = open();
    ASSERT_TRUE(k.keep(levelRun(2, Replay::End::Lost, 0, 60)));
    EXPECT_TRUE(reports.empty()) << "numbering reads names only: " << reports.front();
    EXPECT_EQ(ids(k), (std::vector<std::string>{"level01-5", "level01-4", "level01-3", "level02-6"}));
    ASSERT_EQ(reports.size(), 1u) << reports.front() << "\n" << reports.back();
    EXPECT_NE(reports[0].find(std::to_string(kForeign) + " files"), std::string::npos) << reports[0];
    EXPECT_LT(reports[0].size(), 400u) << reports[0];
    ASSERT_TRUE(k.keep(levelRun(2, Replay::End::Lost, 0, 61)));
    ids(k);
    EXPECT_EQ(reports.size(), 1u) << "told once, not at every reading";
}

// A name reaches the terminal or the log with its control characters escaped: no escape
// sequence runs, no line break forges a line. A name in another language reads as it is.
TEST_F(Kept, NamesAreToldWithTheirControlCharactersEscaped) {
    dir = dir.parent_path() / "pro\x1b]0;title\x07" "file" / "replays";
    fs::create_directories(dir);
    struct Case {
        std::string name;
        std::string told;
    };
    const Case cases[] = {
        {"\x1b[31mred\x1b[0m.replay", "\\x1b[31mred\\x1b[0m.replay"},
        {"evil\nkept runs: forged", "evil\\x0akept runs: forged"},
        {"caf\xc3\xa9\xc2\x9b" "2J\x9b\\", "caf\xc3\xa9\\xc2\\x9b" "2J\\x9b\\x5c"},  // C1 CSI, a stray byte
    };
    for (const Case& c : cases) writeFile(c.name, "x");
    writeFile("level01-best.replay", "damaged");
    KeptRuns k = open();
    EXPECT_TRUE(k.runs().empty());
    ASSERT_EQ(reports.size(), 2u) << ::testing::PrintToString(reports);
    const std::string all = joinedReports();
    for (const Case& c : cases) EXPECT_NE(all.find(c.told), std::string::npos) << all;
    EXPECT_NE(all.find("pro\\x1b]0;title\\x07file/replays/level01-best.replay"), std::string::npos) << all;
    for (const std::string& line : reports)
        for (unsigned char ch : line) EXPECT_FALSE(ch < 0x20 || ch == 0x7f) << KeptRuns::printable(line);
}

}  // namespace

// A copy killed mid-write leaves its temporary behind; the next run kept clears it, and never
// the temporary of a writer still at work.
TEST_F(Kept, KeepingARunClearsOnlyTheTemporariesOfWritersGone) {
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) _exit(0);
    ASSERT_EQ(waitpid(child, nullptr, 0), child);
    fs::create_directories(dir);
    const fs::path gone = dir / ("level01-3.replay.tmp." + std::to_string(child) + ".Ab3dEf");
    const fs::path live = dir / ("level01-4.replay.tmp." + std::to_string(getpid()) + ".Ab3dEf");
    for (const fs::path& p : {gone, live}) std::ofstream(p) << "half a run";

    KeptRuns k = open();
    ASSERT_TRUE(k.keep(levelRun(1, Replay::End::Passed, 5, 900)));
    EXPECT_FALSE(fs::exists(gone));
    EXPECT_TRUE(fs::exists(live));
}
