// The runs a desktop game keeps beside its settings: the best and the last few of each level
// and of the survival run, written whole, and a folder's damaged or foreign files reported once
// and never played.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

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
        // One level below the folder just made, so it does not exist yet and the store has to cope
        // with that. TearDown removes the parent and with it everything.
        dir = fs::path(tmpl) / "replays";
    }
    void TearDown() override { fs::remove_all(dir.parent_path()); }
    // The callback holds this fixture's address, so a store must not outlive the test. Stores
    // opened in the same test add to the same reports.
    KeptRuns open() {
        return KeptRuns(dir.string(), [this](const std::string& line) { reports.push_back(line); });
    }
    // Keeps the store's own order, unlike files(), so comparing ids also checks how the runs are
    // sorted.
    std::vector<std::string> ids(const KeptRuns& k) {
        std::vector<std::string> out;
        for (const auto& r : k.runs()) out.push_back(r.id);
        return out;
    }
    // A directory is iterated in no fixed order, hence the sort. The folder must exist, or the
    // iterator throws.
    std::vector<std::string> files() {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(dir)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    void writeFile(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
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
    // Swaps in text of the same length, so only the rules number changes. If the text were not
    // there, replace would throw and the test would fail.
    otherRules.replace(otherRules.find("rules 1"), 7, "rules 7");
    const Bad bad[] = {
        {"level03-best.replay", "\x89PNG garbage", "not a replay"},
        {"level05-2.replay", text.substr(0, text.size() - 5), "ends before its 'end' line"},
        {"level04-3.replay", otherLevel.toText(), "holds a run of level 6"},
        {"level02-4.replay", otherRules, "rules"},
        {"notes.txt", "my notes", "not a kept run"},
        {"level02-x.replay", text, "not a name"},
        {"level08-5.replay", std::string(KeptRuns::kMostFileBytes + 1, '#'), "larger"},
    };
    for (const Bad& b : bad) writeFile(b.file, b.text);
    // A pipe has no content to write, so it stands outside the table. Opening one to read would
    // normally wait for a writer, so the store must not hang on it.
    ASSERT_EQ(::mkfifo((dir / "level01-6.replay").c_str(), 0600), 0);
    writeFile("level02-1.replay.tmp.Ab12Cd", "hopdash-repl");  // a write cut short: not reported

    KeptRuns k = open();
    EXPECT_EQ(ids(k), std::vector<std::string>{"level02-1"});
    // Seven table entries and the pipe make eight reports; the good file and the unfinished
    // temporary add none.
    ASSERT_EQ(reports.size(), std::size(bad) + 1) << ::testing::PrintToString(reports);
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
    // One star is enough to become the best here, because the unreadable level03-best file counts
    // for nothing.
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

}  // namespace
