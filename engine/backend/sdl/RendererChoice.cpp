#include "engine/backend/sdl/RendererChoice.h"

#include <SDL.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <sstream>

#if defined(__linux__)
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
extern char** environ;
#endif

namespace hd {
namespace {

constexpr const char* kProbeArgument = "--answer-renderer-probe";

// Set by answerRendererProbe: this program's main() answers the probe, so it may be started as one.
bool answersProbe = false;

// A report holds one field a line: a field's own line breaks would end it early.
std::string oneLine(std::string s) {
    std::replace_if(s.begin(), s.end(), [](char c) { return c == '\n' || c == '\r'; }, ' ');
    return s;
}

// The probe's side: the GL this process's SDL gets on a hidden window of the display. A bare
// context is enough to read its renderer string, and costs a third of a renderer's set-up (its
// shaders, a multisampled window), which a software rasterizer pays for on the CPU.
int runProbe(const char* videoDriver) {
    if (videoDriver && *videoDriver) SDL_SetHint(SDL_HINT_VIDEODRIVER, videoDriver);
    AcceleratedProbe probe;
    probe.outcome = AcceleratedProbe::Outcome::NotMade;
    SDL_Window* window = nullptr;
    SDL_GLContext context = nullptr;
    using GetString = const unsigned char* (*)(unsigned int);
    GetString getString = nullptr;
    const unsigned char* name = nullptr;
    constexpr unsigned int kGlRenderer = 0x1F01;
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        probe.problem = std::string("cannot start SDL: ") + SDL_GetError();
    } else if (!(window = SDL_CreateWindow("Hopdash renderer probe", 0, 0, 64, 64,
                                           SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL))) {
        probe.problem = std::string("no GL window: ") + SDL_GetError();
    } else if (!(context = SDL_GL_CreateContext(window))) {
        probe.problem = std::string("no GL context: ") + SDL_GetError();
    } else if (!(getString = reinterpret_cast<GetString>(SDL_GL_GetProcAddress("glGetString"))) ||
               !(name = getString(kGlRenderer))) {
        probe.problem = "no GL renderer string";
    } else {
        probe.outcome = AcceleratedProbe::Outcome::Made;
        probe.glRenderer = reinterpret_cast<const char*>(name);
        probe.name = "opengl, " + probe.glRenderer;  // what SDL's GL renderer would draw on
    }
    std::string report = probeReport(probe);
    std::fwrite(report.data(), 1, report.size(), stdout);
    std::fflush(stdout);
    // Nothing of this process is kept, so the driver's teardown (which a faulty one may not
    // survive, and which leaves the driver's own allocations to the leak checker of a sanitizer
    // build) is skipped: the X server frees what a client that leaves had made.
#if defined(__linux__)
    ::_exit(0);
#else
    return 0;
#endif
}

}  // namespace

bool isSoftwareGlRenderer(const std::string& glRenderer) {
    std::string s = glRenderer;
    // Taken as unsigned char because std::tolower is undefined for negative values.
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    static const char* const kSoftware[] = {
        "llvmpipe", "softpipe", "swrast", "software rasterizer", "lavapipe", "swiftshader",
        "microsoft basic render", "gdi generic", "apple software renderer",
    };
    // Fragments must be lower case; an empty string matches none, giving false.
    for (const char* name : kSoftware)
        if (s.find(name) != std::string::npos) return true;
    return false;
}

std::string probeReport(const AcceleratedProbe& probe) {
    std::string out;
    switch (probe.outcome) {
        case AcceleratedProbe::Outcome::Made:
            out = "made\nname " + oneLine(probe.name) + "\ngl " + oneLine(probe.glRenderer) + "\n";
            break;
        case AcceleratedProbe::Outcome::NotMade:
            out = "not made\nproblem " + oneLine(probe.problem) + "\n";
            break;
        case AcceleratedProbe::Outcome::Failed:
            out = "failed\nproblem " + oneLine(probe.problem) + "\n";
            break;
    }
    return out + "end\n";
}

AcceleratedProbe readProbeReport(const std::string& text) {
    AcceleratedProbe probe, failed;
    failed.problem = "no answer";
    std::istringstream in(text);
    std::string line;
    if (!std::getline(in, line)) return failed;
    if (line == "made") probe.outcome = AcceleratedProbe::Outcome::Made;
    else if (line == "not made") probe.outcome = AcceleratedProbe::Outcome::NotMade;
    else if (line == "failed") probe.outcome = AcceleratedProbe::Outcome::Failed;
    else {
        failed.problem = "an answer not understood: \"" + line.substr(0, 80) + "\"";
        return failed;
    }
    bool ended = false, named = false;
    while (std::getline(in, line)) {
        if (line == "end") {
            ended = true;
            break;
        }
        auto field = [&](const char* key, std::string& value) {
            std::size_t n = std::strlen(key);
            if (line.compare(0, n, key) != 0 || line.size() < n + 1 || line[n] != ' ') return false;
            value = line.substr(n + 1);
            return true;
        };
        if (field("name", probe.name)) named = true;
        else field("gl", probe.glRenderer) || field("problem", probe.problem);
    }
    if (!ended || (probe.outcome == AcceleratedProbe::Outcome::Made && !named)) {
        failed.problem = "an answer cut short";
        return failed;
    }
    return probe;
}

std::optional<int> answerRendererProbe(int argc, char** argv) {
    if (argc >= 2 && std::strcmp(argv[1], kProbeArgument) == 0) return runProbe(argc >= 3 ? argv[2] : nullptr);
    answersProbe = true;
    return std::nullopt;
}

std::optional<AcceleratedProbe> probeAcceleratedInChild(const char* videoDriver, int timeoutSeconds) {
#if defined(__linux__)
    if (!answersProbe) return std::nullopt;
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) return std::nullopt;
    // The child's standard output is the pipe (dup2 clears its close-on-exec); its standard
    // error stays the desktop's, where a driver's own warnings belong.
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    std::string self = "/proc/self/exe", argument = kProbeArgument, driver = videoDriver ? videoDriver : "";
    char* childArgv[] = {self.data(), argument.data(), driver.data(), nullptr};
    pid_t pid = -1;
    int spawned = ::posix_spawn(&pid, self.c_str(), &actions, nullptr, childArgv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[1]);
    if (spawned != 0) {
        ::close(fds[0]);
        return std::nullopt;
    }

    std::string text;
    bool timedOut = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
    for (;;) {
        auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) {
            timedOut = true;
            break;
        }
        pollfd p{fds[0], POLLIN, 0};
        int ready = ::poll(&p, 1, static_cast<int>(left.count()));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) {
            timedOut = ready == 0;
            break;
        }
        char buf[1024];
        ssize_t n = ::read(fds[0], buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;  // the child closed its end: it has answered or ended
        text.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fds[0]);
    if (timedOut) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }

    AcceleratedProbe probe = readProbeReport(text);
    if (probe.outcome == AcceleratedProbe::Outcome::Failed && text.empty()) {
        if (timedOut)
            probe.problem = "the probe gave no answer in " + std::to_string(timeoutSeconds) + " s";
        else if (WIFSIGNALED(status))
            probe.problem = std::string("the probe was ended by signal ") + std::to_string(WTERMSIG(status)) + " (" +
                            strsignal(WTERMSIG(status)) + ")";
        else
            probe.problem = "the probe ended with status " + std::to_string(WEXITSTATUS(status)) + " and no answer";
    }
    return probe;
#else
    (void)videoDriver;
    (void)timeoutSeconds;
    return std::nullopt;
#endif
}

}  // namespace hd
