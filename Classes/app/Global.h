// The game's progress: play count, stars and unlocks of each level, the star total. Nothing is
// kept here; every call goes to the settings store and every write is flushed at once, so
// progress survives the app being killed at any moment.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class Global : public hd::Ref {
public:
    // The progress store, created on first use.
    static Global* sharedGlobal();
    // Drops the singleton (tests and the simulator restart the game in one process). Global
    // holds no state, so this only keeps its lifetime in step with GameSound::purge.
    static void purge();

    // Each time the home menu is built: counts the start, and on the very first one switches
    // music and effects on at full volume.
    void setup();

    int gameGetPlayTotal() const;
    void gameSetPlayTotal(int total);

    int userGetTotalStar() const;
    void userSetTotalStar(int total);

    static constexpr int kMostStars = 5;

    // Stars of a level, stored as given and read back as 0 to 5; keeping the best is the
    // caller's job.
    int userGetStarForLevel(int level) const;
    void userSetStarForLevel(int level, int stars);

    // 1 once the level is unlocked, else 0; any non-zero unlocked stores 1, and a stored value
    // outside 0 and 1 reads as the nearer of the two.
    int userGetUnlockForLevel(int level) const;
    void userSetUnlockForLevel(int level, int unlocked);
    // Whether the player may play the level: the first always, one of the others once unlocked,
    // none outside 1 to kLevelCount.
    static constexpr int kLevelCount = 50;
    bool levelOpen(int level) const;

    static std::string starKey(int level);  // "star12"
    static std::string lockKey(int level);  // "lock12"

private:
    Global() = default;
};
