// Launching the desktop game from a test: SDL's dummy drivers, a player folder of the test's
// own (SDL finds it from XDG_DATA_HOME), standard output and standard error kept apart.
#pragma once

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "shell_run.h"

struct DesktopLaunch {
    int status = -1;
    std::string out, err;
};

// args are the desktop's own, as a shell line; the launch's folders are under dir.
inline DesktopLaunch launchDesktop(const std::filesystem::path& dir, const std::string& args) {
    const std::string command = "SDL_VIDEODRIVER=dummy SDL_AUDIODRIVER=dummy XDG_DATA_HOME=" + (dir / "data").string() +
                                " " + HOPDASH_BINARY_DIR + "/hopdash_desktop " + args + " 2>" +
                                (dir / "stderr.txt").string();
    const ShellRun run = runShell(command);
    DesktopLaunch r{run.status, run.out, {}};
    std::ifstream e(dir / "stderr.txt");
    r.err.assign(std::istreambuf_iterator<char>(e), {});
    return r;
}
