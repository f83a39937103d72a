// One copy of the game saving progress many times over, for the tests of writers in separate
// processes: store_writer FILE WRITER WRITES. Writer w passes level w+1 again and again (stars
// 1 to 5, then 5), unlocks level w+2 and counts its plays; each save must succeed.
// Exits 0 when every save did, 10 + n when save n failed, printing what the player is told.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "app/ProgressKeys.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"

namespace {
int failed(const hd::SettingsStore& s, int status) {
    std::printf("%s\n", hd::SettingsStore::describe(s.lastSaveFailure().problem));
    return status;
}
}  // namespace

int main(int argc, char** argv) {
    if (argc != 4) return 2;
    const std::string path = argv[1];
    const int w = std::atoi(argv[2]);
    const int writes = std::atoi(argv[3]);
    hd::setLogQuiet(std::getenv("HOPDASH_WRITER_LOUD") == nullptr);
    hd::StoreMerge::setRule(&progressKeyMerge);
    hd::SettingsStore s;
    s.openFile(path);
    for (int i = 1; i <= writes; ++i) {
        s.setIntegerForKey("star" + std::to_string(w + 1), 1 + i % 5);
        s.setIntegerForKey("lock" + std::to_string(w + 2), 1);
        s.setIntegerForKey("keyGamePlayTotal", s.getIntegerForKey("keyGamePlayTotal") + 1);
        if (!s.flush()) return failed(s, 10 + i);
    }
    s.setIntegerForKey("star" + std::to_string(w + 1), 5);
    return s.flush() ? 0 : failed(s, 9);
}
