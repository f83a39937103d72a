// The player is told on screen when progress could not be saved, over whatever screen shows;
// the notice goes after a few seconds, comes back while the fault stays, and a good save
// (tried again when the screen changes) clears it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "store_folder.h"
#include "app/SaveNotice.h"
#include "engine/base/Log.h"
#include "engine/platform/SettingsStore.h"
#include "tools/sim/Simulator.h"

namespace fs = std::filesystem;
using hd::SettingsStore;

namespace {

class StoreNoticeTest : public StoreFolderTest {};

TEST_F(StoreNoticeTest, AFailedSaveIsShownUntilAGoodSaveClearsIt) {
    const std::string folder = dir + "/profile";
    fs::create_directory(folder);
    SimOptions o;
    o.store = folder + "/settings.json";
    Simulator sim(o);
    // The player's store: every save goes to the disk at once.
    SettingsStore::instance().setFlushMode(SettingsStore::FlushMode::EveryWrite);
    const std::string notice = "Progress not saved: the folder cannot be written";
    sim.frames(1);
    EXPECT_FALSE(sim.state().contains("notice"));

    fs::remove_all(folder);  // a removed stick, a home folder gone away
    hd::setLogQuiet(true);
    sim.startLevel(2);  // a level stores itself as the last one played
    sim.frames(1);
    EXPECT_EQ(sim.state().value("notice", ""), notice);
    sim.frames(static_cast<int>(SaveNotice::kShownSeconds * 60) + 1);
    EXPECT_FALSE(sim.state().contains("notice")) << "shown for a few seconds only";

    sim.startLevel(3);  // the fault stays: said again
    sim.frames(1);
    EXPECT_EQ(sim.state().value("notice", ""), notice);
    hd::setLogQuiet(false);

    fs::create_directory(folder);
    sim.startSelect();  // leaving the screen tries the save again
    sim.frames(1);
    EXPECT_FALSE(sim.state().contains("notice"));
    SettingsStore back;
    back.openFile(folder + "/settings.json");
    EXPECT_EQ(back.getIntegerForKey("userDefaultCurentLevel"), 3);
}

}  // namespace
