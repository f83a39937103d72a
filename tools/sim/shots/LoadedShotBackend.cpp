// The drawing backend loaded from its module at the first picture, so that a run without one
// never maps SDL. The module's path is fixed when the program is built, beside it in the build.
#include "tools/sim/ShotBackend.h"

#include <dlfcn.h>

#include "engine/base/Log.h"
#include "tools/sim/shots/ShotModule.h"

std::unique_ptr<hd::HeadlessBackend> makeShotBackend(int width, int height) {
    // Loaded once and kept: the backends it makes run its code until the process ends.
    static ShotModuleEntry make = []() -> ShotModuleEntry {
        void* module = dlopen(HOPDASH_SHOT_MODULE, RTLD_NOW | RTLD_LOCAL);
        if (!module) {
            hd::logLine(std::string("simulator: cannot load the drawing module (") + dlerror() +
                        "); no picture can be taken: rebuild with ./hopdash");
            return nullptr;
        }
        auto entry = reinterpret_cast<ShotModuleEntry>(dlsym(module, kShotModuleEntry));
        if (!entry) hd::logLine(std::string("simulator: ") + HOPDASH_SHOT_MODULE + " has no " + kShotModuleEntry);
        return entry;
    }();
    return std::unique_ptr<hd::HeadlessBackend>(make ? make(width, height) : nullptr);
}
