// hopdash_desktop: the game in a window. See desktopUsage() for the options.
#include <iostream>
#include <string>

#include "host/desktop/DesktopHost.h"
#include "host/desktop/DesktopOptions.h"

int main(int argc, char** argv) {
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
    DesktopHost host(*options);
    if (!host.start()) return 1;
    return host.run();
}
