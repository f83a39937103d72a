// The desktop's default renderer on a machine without a GPU: it asks a child which GL a window
// would get, and when that is a software rasterizer it draws with SDL's software renderer
// without ever loading the GL driver itself. Played under a virtual X server of the test's own,
// whose GL is Mesa's llvmpipe.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "engine/backend/sdl/RendererChoice.h"

extern char** environ;
namespace fs = std::filesystem;

namespace {

using Outcome = hd::AcceleratedProbe::Outcome;

TEST(RendererProbe, AnAnswerReadsBackAsWrittenAndAnyOtherTextAsNoAnswer) {
    hd::AcceleratedProbe llvmpipe{Outcome::Made, "opengl, llvmpipe (LLVM 15.0.6, 256 bits)",
                                  "llvmpipe (LLVM 15.0.6, 256 bits)", ""};
    hd::AcceleratedProbe notGl{Outcome::Made, "direct3d", "", ""};
    hd::AcceleratedProbe none{Outcome::NotMade, "", "", "Couldn't find matching render driver"};
    for (const hd::AcceleratedProbe& p : {llvmpipe, notGl, none}) {
        SCOPED_TRACE(p.name + p.problem);
        hd::AcceleratedProbe back = hd::readProbeReport(hd::probeReport(p));
        EXPECT_EQ(back.outcome, p.outcome);
        EXPECT_EQ(back.name, p.name);
        EXPECT_EQ(back.glRenderer, p.glRenderer);
        EXPECT_EQ(back.problem, p.problem);
    }
    // A line break inside a field (an SDL error can hold one) must not end the report early.
    hd::AcceleratedProbe broken{Outcome::NotMade, "", "", "first line\nend\nsecond"};
    EXPECT_EQ(hd::readProbeReport(hd::probeReport(broken)).problem, "first line end second");

    const std::string whole = hd::probeReport(llvmpipe);
    const struct {
        std::string text;
        const char* why;
    } noAnswers[] = {
        {"", "nothing (the child died before writing)"},
        {whole.substr(0, whole.size() - 4), "no closing line (cut short)"},
        {"made\ngl llvmpipe\nend\n", "a renderer without its name"},
        {"Segmentation fault\n", "a stray line"},
    };
    for (const auto& c : noAnswers) {
        SCOPED_TRACE(c.why);
        EXPECT_EQ(hd::readProbeReport(c.text).outcome, Outcome::Failed);
        EXPECT_FALSE(hd::readProbeReport(c.text).problem.empty());
    }
}

// A process of the test's own, its pid known (a shell between would hide it).
struct Child {
    pid_t pid = -1;
    int err = -1;  // its standard error, when asked for
};

// Standard output goes nowhere; standard error too, unless `readErr`. File descriptors made
// without close-on-exec stay open in it.
Child spawn(const std::vector<std::string>& argv, const std::vector<std::string>& env, bool readErr) {
    std::vector<char*> args, envp;
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    for (const std::string& e : env) envp.push_back(const_cast<char*>(e.c_str()));
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    int errPipe[2] = {-1, -1};
    if (readErr && ::pipe2(errPipe, O_CLOEXEC) == 0)
        posix_spawn_file_actions_adddup2(&actions, errPipe[1], STDERR_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    Child c;
    if (::posix_spawnp(&c.pid, args[0], &actions, nullptr, args.data(), envp.data()) != 0) c.pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    if (errPipe[1] >= 0) ::close(errPipe[1]);
    c.err = errPipe[0];
    return c;
}

// This environment without the display and drivers the test sets itself.
std::vector<std::string> environmentWith(const std::vector<std::string>& extra) {
    std::vector<std::string> env;
    for (char** e = environ; *e; ++e) {
        std::string v = *e;
        if (v.rfind("DISPLAY=", 0) == 0 || v.rfind("WAYLAND_DISPLAY=", 0) == 0 || v.rfind("SDL_VIDEODRIVER=", 0) == 0 ||
            v.rfind("SDL_AUDIODRIVER=", 0) == 0)
            continue;
        env.push_back(v);
    }
    env.insert(env.end(), extra.begin(), extra.end());
    return env;
}

// Reads from `fd` until `wanted` has arrived (at `from` or after) or the stream ends (or a minute
// passes: a hung child).
bool readUntil(int fd, std::string& text, const std::string& wanted, std::size_t from = 0) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (text.find(wanted, from) == std::string::npos) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fd, POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) <= 0) return false;
        char buf[4096];
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n <= 0) return false;
        text.append(buf, static_cast<std::size_t>(n));
    }
    return true;
}

// A virtual X server on a free display, for as long as the fixture lives.
class VirtualDisplay {
public:
    VirtualDisplay() {
        int fds[2];
        if (::pipe(fds) != 0) return;
        ::fcntl(fds[0], F_SETFD, FD_CLOEXEC);
        server_ = spawn({"Xvfb", "-displayfd", std::to_string(fds[1]), "-nolisten", "tcp", "-screen", "0", "1024x768x24"},
                        environmentWith({}), false)
                      .pid;
        ::close(fds[1]);
        std::string text;
        if (server_ > 0 && readUntil(fds[0], text, "\n")) name_ = ":" + text.substr(0, text.find('\n'));
        ::close(fds[0]);
    }
    ~VirtualDisplay() {
        if (server_ <= 0) return;
        ::kill(server_, SIGTERM);
        ::waitpid(server_, nullptr, 0);
    }
    const std::string& name() const { return name_; }  // ":N", or "" when none could start

private:
    pid_t server_ = -1;
    std::string name_;
};

bool onPath(const std::string& program) {
    const char* path = std::getenv("PATH");
    std::istringstream dirs(path ? path : "");
    for (std::string d; std::getline(dirs, d, ':');)
        if (!d.empty() && ::access((fs::path(d) / program).c_str(), X_OK) == 0) return true;
    return false;
}

// What a desktop run holds while it plays: the most threads seen, its peak resident memory, and
// any GL library it had mapped.
struct Held {
    std::string choice;  // its line on standard error
    int threads = 0;
    long peakKb = 0;
    std::string glLibrary;
    int status = -1;
};

bool isGlLibrary(const std::string& mapsLine) {
    for (const char* name : {"/libGL.so", "/libGLX", "/libEGL", "/libGLdispatch", "_dri.so", "/libgallium", "/libLLVM"})
        if (mapsLine.find(name) != std::string::npos) return true;
    return false;
}

Held playOn(const std::string& display, const fs::path& dir, const std::string& renderer) {
    std::vector<std::string> argv = {std::string(HOPDASH_BINARY_DIR) + "/hopdash_desktop", "--settings",
                                     (dir / "settings.json").string(), "--replay",
                                     std::string(HOPDASH_SOURCE_DIR) + "/tests/replays/level01.replay",
                                     "--frames", "150"};
    if (!renderer.empty()) argv.push_back(renderer);
    // SDL's X11 driver starts D-Bus, whose library keeps an allocation to the end: in a sanitizer
    // build the leak checker would fail every run on a real display for it.
    const fs::path suppressions = dir / "lsan.supp";
    std::ofstream(suppressions) << "leak:libdbus-1.so\n";
    Child c = spawn(argv,
                    environmentWith({"DISPLAY=" + display, "SDL_AUDIODRIVER=dummy",
                                     "LSAN_OPTIONS=suppressions=" + suppressions.string()}),
                    true);
    Held held;
    if (c.pid <= 0) return held;
    std::string err;
    const std::string said = "desktop: drawing with the ";
    // The choice is made and said before the first frame.
    if (readUntil(c.err, err, said)) {
        std::size_t at = err.find(said);
        readUntil(c.err, err, "\n", at);
        held.choice = err.substr(at, err.find('\n', at) - at);
    }
    // Sampled until it ends; the kernel keeps the peak. A process that has ended (a zombie)
    // has no memory left to read, so the last live reading stands.
    for (;;) {
        std::ifstream status("/proc/" + std::to_string(c.pid) + "/status");
        for (std::string line; std::getline(status, line);) {
            if (line.rfind("Threads:", 0) == 0) held.threads = std::max(held.threads, std::atoi(line.c_str() + 8));
            if (line.rfind("VmHWM:", 0) == 0) held.peakKb = std::max(held.peakKb, std::atol(line.c_str() + 6));
        }
        std::ifstream maps("/proc/" + std::to_string(c.pid) + "/maps");
        for (std::string line; held.glLibrary.empty() && std::getline(maps, line);)
            if (isGlLibrary(line)) held.glLibrary = line.substr(line.find('/') == std::string::npos ? 0 : line.find('/'));
        int raw = 0;
        if (::waitpid(c.pid, &raw, WNOHANG) == c.pid) {
            held.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(40));
    }
    ::close(c.err);
    return held;
}

TEST(DefaultRenderer, WithoutAGpuHoldsNoMoreThanTheSoftwareRenderer) {
    if (!onPath("Xvfb")) GTEST_SKIP() << "no Xvfb on PATH (the driver's packages install it): nothing to draw on";
    VirtualDisplay display;
    if (display.name().empty()) GTEST_SKIP() << "Xvfb did not start";
    char tmpl[] = "/tmp/hopdash-renderer-test-XXXXXX";
    ASSERT_TRUE(::mkdtemp(tmpl));
    const fs::path dir = tmpl;

    Held software = playOn(display.name(), dir, "--software");
    Held byDefault = playOn(display.name(), dir, "");
    fs::remove_all(dir);
    ASSERT_EQ(software.status, 0) << software.choice;
    ASSERT_EQ(byDefault.status, 0) << byDefault.choice;
    if (byDefault.choice.find("a software rasterizer") == std::string::npos)
        GTEST_SKIP() << "this display's GL is not a software rasterizer, so there is nothing to turn down: "
                     << byDefault.choice;
    EXPECT_EQ(byDefault.choice.rfind("desktop: drawing with the software renderer (the accelerated one is ", 0), 0u)
        << byDefault.choice;
    EXPECT_EQ(byDefault.glLibrary, "") << "a GL library stayed mapped after the choice";
    EXPECT_LE(byDefault.threads, software.threads + 1) << "the GL driver's threads live on";
    EXPECT_LE(byDefault.peakKb, software.peakKb + 10 * 1024)
        << "peak resident memory " << byDefault.peakKb << " kB against the software renderer's " << software.peakKb;
}

}  // namespace
