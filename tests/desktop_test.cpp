// The desktop window as a player starts it: the real hopdash_desktop binary under SDL's dummy
// video driver, with its settings in a folder of the test's own. Also the letterbox that maps
// a window of any shape onto the 3:2 game.
#include <gtest/gtest.h>

#include <SDL.h>
#include <SDL_image.h>

#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "shell_run.h"
#include "engine/backend/sdl/RendererChoice.h"
#include "engine/scene/Director.h"

using nlohmann::json;
namespace fs = std::filesystem;

namespace {

struct ProcessRun {
    int status = -1;
    std::string out, err;
    json state;  // the last line of standard output, when it is a state line
};

// Runs a command with its standard error in a file; the environment is SDL's dummy drivers
// plus what the test gives.
ProcessRun runCommand(const std::string& command, const std::string& env, const fs::path& errFile) {
    std::string full = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy " + env + " " + command + " 2>" + errFile.string();
    const ShellRun run = runShell(full);
    ProcessRun r;
    r.status = run.status;
    r.out = run.out;
    std::ifstream e(errFile);
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (!line.empty() && line[0] == '{') r.state = json::parse(line, nullptr, false);
    return r;
}

class Desktop : public ::testing::Test {
protected:
    fs::path dir;
    void SetUp() override {
        char tmpl[] = "/tmp/hopdash-desktop-test-XXXXXX";
        ASSERT_TRUE(mkdtemp(tmpl));
        dir = tmpl;
    }
    void TearDown() override { fs::remove_all(dir); }

    // The per-user settings folder is under XDG_DATA_HOME: point it at the test's folder.
    ProcessRun desktop(const std::string& args, const std::string& env = "") {
        std::string bin = std::string(HOPDASH_BINARY_DIR) + "/hopdash_desktop";
        return runCommand(bin + " --software " + args, "XDG_DATA_HOME=" + (dir / "data").string() + " " + env,
                          dir / "stderr.txt");
    }
    json settingsFile(const fs::path& p) {
        std::ifstream in(p);
        return in ? json::parse(in, nullptr, false) : json();
    }
    fs::path profileSettings() { return dir / "data" / "hopdash" / "hopdash" / "settings.json"; }
};

TEST_F(Desktop, WatchingAReplayLeavesThePlayersProgressAlone) {
    std::string replay = std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level02.replay";
    ProcessRun r = desktop("--replay " + replay + " --frames 800");
    ASSERT_EQ(r.status, 0) << r.err;
    ASSERT_TRUE(r.state.is_object()) << r.out;
    EXPECT_EQ(r.state["level"]["number"], 2);
    EXPECT_TRUE(r.state["level"]["resultShown"]) << "the replay should pass level 2 in the window too";
    EXPECT_EQ(r.state["seed"], 1) << "a replay plays on its own seed";
    EXPECT_FALSE(fs::exists(profileSettings())) << settingsFile(profileSettings()).dump();
}

TEST_F(Desktop, ALevelOpenedDirectlyOnAFreshProfileHasItsSoundOn) {
    for (const char* start : {"--level 2", "--survival"}) {
        SCOPED_TRACE(start);
        fs::path settings = dir / (std::string(start).substr(2, 5) + ".json");
        ProcessRun r = desktop(std::string(start) + " --settings " + settings.string() + " --frames 2");
        ASSERT_EQ(r.status, 0) << r.err;
        json stored = settingsFile(settings);
        EXPECT_EQ(stored["keyGameSoundMusic"], true) << stored.dump();
        EXPECT_EQ(stored["keyGameSoundEffect"], true) << stored.dump();
        EXPECT_EQ(stored["keyGamePlayTotal"], 1) << "one start, as through the home menu";
    }
}

TEST_F(Desktop, EachLaunchHasItsOwnSeedUnlessOneIsGiven) {
    ProcessRun a = desktop("--frames 1"), b = desktop("--frames 1"), fixed = desktop("--seed 7 --frames 1");
    ASSERT_TRUE(a.state.is_object() && b.state.is_object() && fixed.state.is_object()) << a.out << b.out << a.err;
    EXPECT_NE(a.state["seed"], b.state["seed"]) << "two launches drew the same seed";
    EXPECT_NE(a.state["seed"], 1);
    EXPECT_EQ(fixed.state["seed"], 7);
}

TEST_F(Desktop, NoSoundCardGivesOneClearLine) {
    // ALSA with no card (as on a build machine): at most our one line, none of ALSA's own.
    ProcessRun r = desktop("--frames 1", "SDL_AUDIODRIVER=alsa");
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err.find("ALSA lib"), std::string::npos) << r.err;
    std::istringstream lines(r.err);
    int count = 0;
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("desktop: drawing with the ", 0) == 0) continue;  // the renderer's line
        ++count;
        EXPECT_EQ(line.rfind("audio: no audio device", 0), 0u) << line;
    }
    EXPECT_LE(count, 1) << r.err;
}

// A window of any shape is the game's to the edges: no black bars beside or above the home
// menu's backdrop, and nothing squeezed (its 3:2 middle is the picture a 3:2 window shows).
TEST_F(Desktop, AWideOrTallWindowIsFilledToItsEdges) {
    if (IMG_Init(IMG_INIT_PNG) == 0) GTEST_SKIP() << "no PNG reader";
    struct Case {
        int w, h;
    };
    for (const Case& c : {Case{1200, 500}, Case{500, 700}, Case{1600, 720}}) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        std::string shot = (dir / "shot.png").string();
        ProcessRun r = desktop("--size " + std::to_string(c.w) + "x" + std::to_string(c.h) + " --frames 30 --shot " + shot +
                        " --settings " + (dir / "s.json").string());
        ASSERT_EQ(r.status, 0) << r.err;
        SDL_Surface* raw = IMG_Load(shot.c_str());
        ASSERT_TRUE(raw) << IMG_GetError();
        SDL_Surface* s = SDL_ConvertSurfaceFormat(raw, SDL_PIXELFORMAT_RGBA32, 0);
        SDL_FreeSurface(raw);
        ASSERT_TRUE(s);
        ASSERT_EQ(s->w, c.w);
        ASSERT_EQ(s->h, c.h);
        auto lit = [&](int x, int y) {
            const uint8_t* p = static_cast<const uint8_t*>(s->pixels) + y * s->pitch + x * 4;
            return p[0] + p[1] + p[2] > 30;
        };
        // Every edge of the window, where the bars were: the sky above, the grass below.
        int dark = 0;
        for (int i = 0; i < 40; ++i) {
            int x = 1 + (c.w - 3) * i / 39, y = 1 + (c.h - 3) * i / 39;
            if (!lit(x, 1) || !lit(x, c.h - 2) || !lit(1, y) || !lit(c.w - 2, y)) ++dark;
        }
        EXPECT_EQ(dark, 0) << "black left at the window's edges";
        SDL_FreeSurface(s);
    }
}

// A shot that cannot be written fails the run with a line naming the file; a FIFO there is
// refused at once instead of hanging the window.
TEST_F(Desktop, AShotThatCannotBeWrittenFailsTheRunAndSaysWhy) {
    const fs::path fifo = dir / "fifo.png";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    for (const std::string& target : {std::string("/dev/full"), fifo.string(), (dir / "no" / "a.png").string()}) {
        SCOPED_TRACE(target);
        ProcessRun r = desktop("--frames 3 --shot " + target, "timeout 30");
        EXPECT_NE(r.status, 0);
        EXPECT_NE(r.status, 124) << "the shot hung";
        EXPECT_NE(r.err.find("cannot write " + target), std::string::npos) << r.err;
    }
}

// A display that cannot be opened ends the launch with one line naming it; SDL's driver that
// draws nowhere is only for the caller who asks for it, as these tests do.
TEST_F(Desktop, NoUsableDisplayGivesOneLineNamingItAndFails) {
    struct Case {
        const char* name;
        const char* env;
        const char* says;
    };
    const Case cases[] = {
        {"no X server at the display named", "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:97", "DISPLAY=:97"},
        {"no display named", "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY -u DISPLAY", "no display"},
    };
    const std::string replay = std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level02.replay";
    for (const Case& c : cases) {
        for (const std::string& start : {std::string(), "--replay " + replay}) {
            SCOPED_TRACE(std::string(c.name) + (start.empty() ? "" : ", watching a replay"));
            ProcessRun r = desktop(start + " --settings " + (dir / "s.json").string() + " --frames 600",
                                   "LSAN_OPTIONS=print_suppressions=0:suppressions=" HOPDASH_SOURCE_DIR "/tests/third_party_leaks.supp " +
                                       std::string(c.env) + " timeout 60");
            EXPECT_EQ(r.status, 1) << r.out;
            EXPECT_TRUE(r.out.empty()) << "it played unseen: " << r.out;
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
            EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
        }
    }
}

// Two scripted runs on one display: the second window takes the focus from the first, which
// must play on to its end all the same. Needs a real X server (xvfb-run); skipped without one.
TEST_F(Desktop, AScriptedRunPlaysToItsEndThoughAnotherWindowTakesTheFocus) {
    if (std::system("command -v xvfb-run >/dev/null 2>&1 && command -v xauth >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "no xvfb-run";
    const std::string bin = std::string(HOPDASH_BINARY_DIR) + "/hopdash_desktop --software --frames 240 --settings ";
    const fs::path first = dir / "first.txt", second = dir / "second.txt";
    const std::string script = bin + (dir / "a.json").string() + " >" + first.string() + " & sleep 1; " + bin +
                               (dir / "b.json").string() + " >" + second.string() + "; wait";
    ProcessRun r = runCommand("timeout 60 xvfb-run -a -s '-screen 0 1024x768x24' env -u SDL_VIDEODRIVER sh -c '" +
                                  script + "'",
                              "", dir / "stderr.txt");
    EXPECT_EQ(r.status, 0) << r.err;
    for (const fs::path& out : {first, second}) {
        SCOPED_TRACE(out.filename().string());
        std::ifstream in(out);
        json state;
        for (std::string line; std::getline(in, line);)
            if (!line.empty() && line[0] == '{') state = json::parse(line, nullptr, false);
        ASSERT_TRUE(state.is_object()) << "no state line: the run did not end";
        EXPECT_EQ(state["frame"], 240);
    }
}

TEST(RendererChoice, SoftwareGlRasterizersAreKnownByTheirRendererString) {
    const struct {
        const char* renderer;
        bool software;
    } cases[] = {
        {"llvmpipe (LLVM 15.0.6, 256 bits)", true},
        {"softpipe", true},
        {"Software Rasterizer", true},
        {"Mesa DRI swrast", true},
        {"Google SwiftShader", true},
        {"Microsoft Basic Render Driver", true},
        {"GDI Generic", true},
        {"Apple Software Renderer", true},
        {"Mesa Intel(R) UHD Graphics 620 (KBL GT2)", false},
        {"NVIDIA GeForce RTX 3060/PCIe/SSE2", false},
        {"AMD Radeon RX 6600 (radeonsi, navi23, LLVM 15.0.6, DRM 3.49)", false},  // LLVM, yet a GPU
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(hd::isSoftwareGlRenderer(c.renderer), c.software) << c.renderer;
}

// One line on standard error names the renderer and why; a wrong choice is refused.
TEST_F(Desktop, SaysOnceWhichRendererDrawsAndWhy) {
    std::string bin = std::string(HOPDASH_BINARY_DIR) + "/hopdash_desktop --settings " + (dir / "s.json").string();
    const struct {
        const char* args;
        int status;
        const char* line;  // the start of the one line on standard error
    } cases[] = {
        {"--renderer software --frames 1", 0, "desktop: drawing with the software renderer (asked for)"},
        {"--software --frames 1", 0, "desktop: drawing with the software renderer (asked for)"},
        // SDL's dummy video driver has no GL at all.
        {"--frames 1", 0, "desktop: drawing with the software renderer (no accelerated one"},
        {"--renderer vulkan", 2, "--renderer takes gl or software, not 'vulkan'"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args);
        ProcessRun r = runCommand(bin + " " + c.args, "", dir / "stderr.txt");
        EXPECT_EQ(r.status, c.status) << r.err;
        EXPECT_NE(r.err.find(c.line), std::string::npos) << r.err;
        if (c.status == 0) {
            EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        }
    }
}

// The desktop loop on a test clock: a display of each rate, level 1 played from its replay.
// While he runs on the flat (before the jump of step 47, after its landing and before the
// next), the hero moves on screen by the same amount every frame, within a tenth.
TEST_F(Desktop, TheHeroMovesEvenlyOnADisplayOfAnyRate) {
    for (int hz : {60, 90, 120, 144}) {
        SCOPED_TRACE(std::to_string(hz) + " Hz");
        ProcessRun r = desktop("--replay " + std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay" +
                               " --frames 185 --print-frames --test-clock " + std::to_string(hz));
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::vector<double>> runs(2);
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            unsigned long long drawn = 0, frame = 0;
            int steps = 0;
            double blend = 0, x = 0, y = 0;
            if (std::sscanf(line.c_str(), "drawn %llu: steps %d, frame %llu, blend %lf, hero x %lf y %lf", &drawn, &steps,
                            &frame, &blend, &x, &y) == 6) {
                if (frame >= 5 && frame < 47) runs[0].push_back(x);
                if (frame >= 110 && frame < 185) runs[1].push_back(x);
            }
        }
        const double expected = 200.0 / hz;  // he runs 200 units a second
        for (const auto& xs : runs) {
            ASSERT_GT(xs.size(), 40u) << r.out.substr(0, 2000);
            int uneven = 0;
            for (std::size_t i = 1; i < xs.size(); ++i)
                if (std::abs(xs[i] - xs[i - 1] - expected) > expected * 0.1 && ++uneven < 5)
                    ADD_FAILURE() << "frame " << i << " advances " << xs[i] - xs[i - 1] << ", not " << expected;
        }
    }
}

TEST(Driver, NoArgumentsPrintOnlyTheHelp) {
    fs::path err = fs::temp_directory_path() / ("hopdash-driver-" + std::to_string(getpid()) + ".txt");
    ProcessRun r = runCommand(std::string(HOPDASH_SOURCE_DIR) + "/hopdash", "", err);
    fs::remove(err);
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out.rfind("Hopdash driver:", 0), 0u) << r.out;
    EXPECT_NE(r.out.find("./hopdash play"), std::string::npos);
    EXPECT_EQ(r.err, "") << "no installing or building for a bare ./hopdash";
}

}  // namespace
