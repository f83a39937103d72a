// hopdash_desktop: the game in a window. See desktopUsage() for the options.
#include <iostream>
#include <string>

#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/PlayerFolder.h"
#include "common/Numbers.h"
#include "common/ReplayLink.h"
#include "engine/backend/sdl/RendererChoice.h"

int main(int argc, char** argv) {
    // The renderer choice starts this program in a child to ask which GL a window would get.
    if (auto status = hd::answerRendererProbe(argc, argv)) return *status;
    std::string error;
    auto options = parseDesktopOptions(argc, argv, error);
    if (!options) {
        // One line: the whole usage after it would bury the mistake.
        std::cerr << "hopdash_desktop: " << error << " (hopdash_desktop --help lists the options)\n";
        return 2;
    }
    if (options->help) {
        std::cout << desktopUsage();
        return 0;
    }
    // What needs no window: the kept runs and their links.
    const bool printsLink = !options->linkOf.empty();
    if (options->listRuns) return listKeptRuns(settingsPathFor(options->settings));
    if (!options->rememberBase.empty()) {
        const std::string settingsFile = settingsPathFor(options->settings);
        if (!rememberLinkBase(settingsFile, options->rememberBase, error)) {
            std::cerr << "hopdash_desktop: " << error << "\n";
            return 2;
        }
        std::cout << "links open " << options->rememberBase << " (kept in " << linkBaseFile(settingsFile) << ")\n";
        return 0;
    }
    if (printsLink || !options->printReplay.empty()) {
        const std::string& what = printsLink ? options->linkOf : options->printReplay;
        auto replay = findReplay(what, options->settings, error);
        if (!replay) {
            std::cerr << "hopdash_desktop: " << checked::quoted(what) << ": " << error << "\n";
            return 1;
        }
        if (!printsLink) {
            std::cout << replay->toText();
            return 0;
        }
        const std::string base =
            options->linkBase.empty() ? defaultLinkBase(settingsPathFor(options->settings)) : options->linkBase;
        if (!replaylink::checkBase(base, error)) {
            std::cerr << "hopdash_desktop: --base: " << error << "\n";
            return 2;
        }
        auto link = replaylink::link(*replay, base, error);
        if (!link) {
            std::cerr << "hopdash_desktop: " << checked::quoted(what) << ": " << error << "\n";
            return 1;
        }
        std::cout << *link << "\n";
        return 0;
    }
    DesktopHost host(*options);
    if (!host.start()) return 1;
    return host.run();
}
