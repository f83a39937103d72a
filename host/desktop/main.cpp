// hopdash_desktop: the game in a window. See desktopUsage() for the options.
#include <iostream>
#include <string>

#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/PlayerFolder.h"
#include "common/ReplayLink.h"
#include "engine/backend/sdl/RendererChoice.h"

int main(int argc, char** argv) {
    // The renderer choice starts this program in a child to ask which GL a window would get.
    if (auto status = hd::answerRendererProbe(argc, argv)) return *status;
    std::string error;
    auto options = parseDesktopOptions(argc, argv, error);
    if (!options) {
        std::cerr << "hopdash_desktop: " << error << "\n" << desktopUsage();
        return 2;
    }
    if (options->help) {
        std::cout << desktopUsage();
        return 0;
    }
    // What needs no window: the kept runs and their links.
    const bool printsLink = !options->linkOf.empty();
    if (options->listRuns) return listKeptRuns(settingsPathFor(options->settings));
    if (printsLink || !options->printReplay.empty()) {
        const std::string& what = printsLink ? options->linkOf : options->printReplay;
        auto replay = findReplay(what, options->settings, error);
        if (!replay) {
            std::cerr << "hopdash_desktop: " << what << ": " << error << "\n";
            return 1;
        }
        if (!printsLink) {
            std::cout << replay->toText();
            return 0;
        }
        auto link = replaylink::link(*replay, options->linkBase, error);
        if (!link) {
            std::cerr << "hopdash_desktop: " << what << ": " << error << "\n";
            return 1;
        }
        std::cout << *link << "\n";
        return 0;
    }
    DesktopHost host(*options);
    if (!host.start()) return 1;
    return host.run();
}
