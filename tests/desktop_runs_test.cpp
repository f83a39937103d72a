// The desktop game keeps the runs its player plays beside the settings file; each plays again
// in the window to the end the live run came to, by id, by file and as a link, and a bad link
// is refused with its reason and leaves the player's folder as it was.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/Replay.h"
#include "common/ReplayLink.h"
#include "desktop_launch.h"
#include "tools/sim/Simulator.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct Launch : DesktopLaunch {
    json state;  // the last state line of standard output
};

class DesktopRuns : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char tmpl[] = "/tmp/hopdash-runs-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }
    fs::path settings() const { return dir / "settings.json"; }
    fs::path kept() const { return dir / "replays"; }

    Launch desktop(const std::string& args) {
        Launch r;
        static_cast<DesktopLaunch&>(r) = launchDesktop(dir, "--software " + args);
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);)
            if (!line.empty() && line[0] == '{') r.state = json::parse(line, nullptr, false);
        return r;
    }
    // Everything in the test's folder, to see that nothing was written.
    std::vector<std::string> everything() {
        std::vector<std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(dir))
            if (e.path().filename() != "stderr.txt") out.push_back(e.path().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

// The window plays in real time, so each launch is kept short: a run the launch quits in the
// middle of is kept as left, with as many frames as the launch stepped, and the simulator plays
// it to the state the window ended on.
TEST_F(DesktopRuns, ARunLeftInTheMiddleIsKeptAndReplaysToWhereTheWindowStopped) {
    struct Case {
        const char* start;
        const char* jumps;
        int frames;
        // Both cases use one settings folder, so level02-1 is already kept when the survival run
        // gets its number, 2.
        const char* id;
        const char* block;
    };
    const Case cases[] = {
        {"--level 2", "30,80,140,200,260", 300, "level02-1", "level"},
        {"--survival --seed 3", "20,120,190,260,330,400,470,540", 560, "survival-2", "survival"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        Launch live = desktop(std::string(c.start) + " --settings " + settings().string() + " --jumps " + c.jumps +
                              " --frames " + std::to_string(c.frames));
        ASSERT_EQ(live.status, 0) << live.err;
        std::string error;
        auto run = Replay::load((kept() / (std::string(c.id) + ".replay")).string(), error);
        ASSERT_TRUE(run) << error << live.err;
        EXPECT_EQ(run->end, Replay::End::Left);
        EXPECT_EQ(run->frames, c.frames);
        // The simulator takes the seed stored in the run, which also covers the level case, where
        // the command line gives none.
        Simulator sim(SimOptions{.seed = run->seed});
        json again = playReplay(sim, *run);
        EXPECT_EQ(again[c.block], live.state[c.block]);
        EXPECT_EQ(again["hero"], live.state["hero"]);
    }
}

TEST_F(DesktopRuns, APassIsKeptAsTheBestListedAndItsLinkPlaysInTheWindow) {
    // The live run and the watched one step the same number of frames, so their final states can
    // be compared.
    const std::string frames = " --frames 700";
    Launch live = desktop("--level 1 --settings " + settings().string() + " --jumps 1,47,190" + frames);
    ASSERT_EQ(live.status, 0) << live.err;
    ASSERT_TRUE(live.state["level"]["resultShown"]) << live.out;

    Launch list = desktop("--settings " + settings().string() + " --runs");
    ASSERT_EQ(list.status, 0) << list.err;
    EXPECT_NE(list.out.find("level01-best    level 1, passed with 5 stars (best)"), std::string::npos) << list.out;
    EXPECT_NE(list.out.find("level01-1       level 1, passed with 5 stars"), std::string::npos) << list.out;

    Launch link = desktop("--settings " + settings().string() + " --link level01-best --base https://example.org/play/");
    ASSERT_EQ(link.status, 0) << link.err;
    const std::string url = link.out.substr(0, link.out.find('\n'));
    EXPECT_EQ(url.rfind("https://example.org/play/#run=", 0), 0u) << url;

    // Taken after the live run and the listing have written their files, so a difference can only
    // come from watching.
    const std::vector<std::string> before = everything();
    Launch watched = desktop("--replay '" + url + "'" + frames);
    ASSERT_EQ(watched.status, 0) << watched.err;
    EXPECT_EQ(watched.state["level"], live.state["level"]);
    EXPECT_EQ(watched.state["hero"], live.state["hero"]);
    EXPECT_EQ(everything(), before) << "watching keeps no run and writes no progress";
}

TEST_F(DesktopRuns, ABadLinkIsRefusedWithItsReasonAndWritesNothing) {
    std::string error;
    auto level3 = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level03.replay", error);
    ASSERT_TRUE(level3) << error;
    std::string good = *replaylink::link(*level3, "https://example.org/", error);
    Replay otherRules = *level3;
    otherRules.rules = Replay::kRulesVersion + 1;
    std::string damaged = good;
    damaged.back() = damaged.back() == 'A' ? 'B' : 'A';
    Replay aDayLong = *level3;  // a valid link, of a day's frames
    aDayLong.frames = 24 * 60 * 60 * 60;
    struct Case {
        std::string link;
        const char* says;
    };
    const Case cases[] = {
        {damaged, "damaged"},
        {"https://example.org/#run=" + std::string(replaylink::kMostChars + 1, 'A'), "too long"},
        {*replaylink::link(otherRules, "https://example.org/", error), "of the game's rules"},
        {*replaylink::link(aDayLong, "https://example.org/", error), "longer than level 3 can last"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        Launch r = desktop("--replay '" + c.link + "' --frames 10");
        EXPECT_EQ(r.status, 1);
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_EQ(everything(), std::vector<std::string>{}) << "nothing written";
    }
    Launch r = desktop("--replay '" + good + "' --frames 10");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.state["level"]["number"], 3);
}

// Watching writes no progress and keeps no run, whatever --settings names: the player's file
// stays byte for byte as it was, though the watched run passes a level he has not.
TEST_F(DesktopRuns, WatchingWithTheSettingsNamedWritesNothingToThem) {
    const std::string before = "{\"keyGamePlayTotal\": 3, \"lock2\": 1, \"star1\": 2, \"userDefaultCurentLevel\": 1}\n";
    std::ofstream(settings()) << before;
    std::string error;
    auto run = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level10.replay", error);
    ASSERT_TRUE(run) << error;
    for (const std::string& what : {*replaylink::link(*run, "https://example.org/", error),
                                    std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level10.replay"}) {
        SCOPED_TRACE(what);
        const std::vector<std::string> files = everything();
        Launch watched = desktop("--settings " + settings().string() + " --replay '" + what + "' --frames " +
                                 std::to_string(run->frames + 10));
        ASSERT_EQ(watched.status, 0) << watched.err;
        EXPECT_TRUE(watched.state["level"]["resultShown"]) << "the watch should pass level 10";
        std::ifstream in(settings());
        EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), before);
        EXPECT_EQ(everything(), files) << "no run kept, no backup written";
    }
}

// A link may carry frames past its run's result; its watch ends at the result as the watch of
// the kept run does, and the watcher has the game from there.
TEST_F(DesktopRuns, AWatchEndsAtItsResultAndHandsTheGameBack) {
    std::string error;
    auto run = Replay::load(std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level02.replay", error);
    ASSERT_TRUE(run) << error;
    const int recorded = run->frames;
    run->frames = Replay::mostFramesOf(false);
    auto link = replaylink::link(*run, "https://example.org/", error);
    ASSERT_TRUE(link) << error;
    Launch watched = desktop("--replay '" + *link + "' --frames " + std::to_string(recorded + 120));
    ASSERT_EQ(watched.status, 0) << watched.err;
    EXPECT_TRUE(watched.state["level"]["resultShown"]) << watched.out;
    const std::string said = "replay finished after ";
    const auto at = watched.out.find(said);
    ASSERT_NE(at, std::string::npos) << "the watch still held the game at its result\n" << watched.out;
    const int ended = std::stoi(watched.out.substr(at + said.size()));
    EXPECT_LE(ended, recorded + 60) << "as long as the run was recorded, at most a second more";
    EXPECT_NE(watched.out.find("the game goes on live"), std::string::npos);
}

#ifdef HOPDASH_CLOCK_STEP_BACK
// The system steps the monotonic clock back while the window plays: whichever read of a frame
// meets the step first, the run goes on to its last frame in about its own time, never
// sleeping the step out (each launch below met it at another read of its frame).
TEST_F(DesktopRuns, AClockSteppingBackIsNotSleptOut) {
    std::string script;
    for (int read = 1; read <= 6; ++read) {
        const std::string n = std::to_string(read);
        script += "STEP_BACK_AT_READ=" + n + " timeout -s KILL 60 env LD_PRELOAD=" + HOPDASH_CLOCK_STEP_BACK + " " +
                  HOPDASH_BINARY_DIR +
                  "/hopdash_desktop --software --level 1 --jumps 1 --frames 150 --settings " +
                  (dir / ("s" + n + ".json")).string() + " >" + (dir / ("out" + n)).string() + " 2>/dev/null & ";
    }
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy sh -c '" + script + "wait'";
    ASSERT_EQ(std::system(command.c_str()), 0) << "the launches could not be started";
    for (int read = 1; read <= 6; ++read) {
        SCOPED_TRACE("stepped at read " + std::to_string(read));
        std::ifstream in(dir / ("out" + std::to_string(read)));
        json state;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') state = json::parse(line, nullptr, false);
        ASSERT_TRUE(state.is_object()) << "the run never reached its last frame";
        EXPECT_EQ(state["frame"], 150);
    }
}
#endif

// SIGTERM and SIGINT end the window at once, as closing it does: the run under way is kept as
// left, the settings file is whole, and the status says which signal ended it.
TEST_F(DesktopRuns, ASignalEndsTheWindowAtOnceKeepingTheRunUnderWay) {
    const std::string bin = std::string(HOPDASH_BINARY_DIR) + "/hopdash_desktop";
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "SDL_VIDEODRIVER=", 16) != 0 && std::strncmp(*e, "SDL_AUDIODRIVER=", 16) != 0) env.push_back(*e);
    env.push_back("SDL_VIDEODRIVER=dummy");
    env.push_back("SDL_AUDIODRIVER=dummy");
    std::vector<char*> envp;
    for (std::string& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);

    for (int sig : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(sig == SIGTERM ? "SIGTERM" : "SIGINT");
        fs::remove_all(dir);
        fs::create_directories(dir);
        const std::string file = settings().string();
        std::vector<std::string> args = {bin, "--software", "--level", "1", "--settings", file, "--jumps", "1"};
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        const int quiet = ::open("/dev/null", O_WRONLY);
        ASSERT_GE(quiet, 0);
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::dup2(quiet, 1);
            ::dup2(quiet, 2);
            ::signal(SIGINT, SIG_DFL);
            ::signal(SIGTERM, SIG_DFL);
            ::execve(argv[0], argv.data(), envp.data());
            ::_exit(127);
        }
        ::close(quiet);
        auto exited = [&](int& status, int tenthsOfASecond) {
            for (int i = 0; i < tenthsOfASecond; ++i) {
                if (::waitpid(pid, &status, WNOHANG) == pid) return true;
                ::usleep(100000);
            }
            return false;
        };
        int status = 0;
        // The level is on screen once it has stored itself as the current level; a second more of play.
        for (int i = 0; i < 200 && !fs::exists(settings()); ++i) ::usleep(100000);
        ::usleep(1000000);
        ASSERT_FALSE(exited(status, 1)) << "the window ended by itself";
        ::kill(pid, sig);
        if (!exited(status, 200)) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            FAIL() << "still running 20 s after the signal";
        }
        ASSERT_TRUE(WIFEXITED(status)) << "killed instead of closing";
        EXPECT_EQ(WEXITSTATUS(status), 128 + sig);

        std::ifstream in(settings());
        json stored = json::parse(in, nullptr, false);
        ASSERT_TRUE(stored.is_object()) << "the settings file is not whole";
        EXPECT_EQ(stored["userDefaultCurentLevel"], 1);
        std::vector<fs::path> runs;
        if (fs::exists(kept()))
            for (const auto& e : fs::directory_iterator(kept()))
                if (e.path().extension() == ".replay") runs.push_back(e.path());
        ASSERT_EQ(runs.size(), 1u) << "the run under way was not kept";
        std::string error;
        auto run = Replay::load(runs[0].string(), error);
        ASSERT_TRUE(run) << error;
        EXPECT_EQ(run->end, Replay::End::Left);
        EXPECT_EQ(run->level, 1);
        EXPECT_GT(run->frames, 30) << "the second of play is in it";
    }
}

}  // namespace

// Two windows started at once on one profile, again and again: every launch is counted, though
// each copy's first save (the sound switched on) takes in the other's count before its own.
TEST_F(DesktopRuns, TwoWindowsStartedAtOnceEachCountTheirLaunch) {
    const std::string one = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + (dir / "data").string() + " " +
                            HOPDASH_BINARY_DIR + "/hopdash_desktop --software --level 1 --settings " +
                            settings().string() + " --frames 20 --test-clock 1000 >/dev/null 2>&1";
    constexpr int kRounds = 3;
    for (int round = 0; round < kRounds; ++round)
        ASSERT_EQ(std::system(("(" + one + " & " + one + " & wait)").c_str()), 0);
    std::ifstream in(settings());
    const json stored = json::parse(in, nullptr, false);
    EXPECT_EQ(stored.value("keyGamePlayTotal", 0), 2 * kRounds) << stored.dump();
}

// A scripted Space before the very first step starts the run; the run kept has that tap and
// plays again to the same pass.
TEST_F(DesktopRuns, ATapBeforeTheFirstStepIsKeptWithTheRun) {
    Launch live = desktop("--level 1 --settings " + settings().string() + " --jumps 0,46,189 --frames 700");
    ASSERT_EQ(live.status, 0) << live.err;
    ASSERT_TRUE(live.state["level"]["resultShown"]) << live.out;
    std::string error;
    auto run = Replay::load((kept() / "level01-1.replay").string(), error);
    ASSERT_TRUE(run) << error;
    EXPECT_EQ(run->taps, (std::vector<int>{0, 46, 189}));
    Simulator sim(SimOptions{.seed = run->seed});
    json again = playReplay(sim, *run);
    EXPECT_EQ(again["level"]["verdict"], live.state["level"]["verdict"]);
    EXPECT_EQ(again["hero"], live.state["hero"]);
}
