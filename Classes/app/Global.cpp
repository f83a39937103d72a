/*
 * Passes progress straight through to the settings store. Writes share storeInt, which flushes
 * each one; stars and unlocks are clamped when read, while the play count and star total come back
 * as stored. setup() also reaches into GameSound, on a first start only.
 */
#include "Classes/app/Global.h"

#include <algorithm>
#include <climits>

#include "Classes/app/GameSound.h"
#include "engine/platform/SettingsStore.h"

namespace {
Global* g_global = nullptr;
constexpr const char* kPlayTotalKey = "keyGamePlayTotal";
constexpr const char* kStarTotalKey = "keyGameStarTotal";

hd::SettingsStore& store() { return hd::SettingsStore::instance(); }

void storeInt(const std::string& key, int value) {
    store().setIntegerForKey(key, value);
    store().flush();
}
}  // namespace

Global* Global::sharedGlobal() {
    if (!g_global) g_global = new Global();
    return g_global;
}

void Global::purge() {
    // A pointer taken from sharedGlobal() before this must not be used afterwards; the next call
    // makes a new object.
    if (g_global) g_global->release();
    g_global = nullptr;
}

std::string Global::starKey(int level) { return "star" + std::to_string(level); }
std::string Global::lockKey(int level) { return "lock" + std::to_string(level); }

void Global::setup() {
    // A total of 0 is what marks a first start, so setting it back to 0 also makes the next home
    // menu turn the sound on again.
    if (gameGetPlayTotal() == 0) GameSound::sharedGameSound()->enable();
    // Read again: enabling saved, and that save took in another copy's count of its own launch.
    const int total = gameGetPlayTotal();
    if (total < INT_MAX) gameSetPlayTotal(total + 1);  // a stored INT_MAX must not overflow
}

int Global::gameGetPlayTotal() const { return store().getIntegerForKey(kPlayTotalKey, 0); }
void Global::gameSetPlayTotal(int total) { storeInt(kPlayTotalKey, total); }

int Global::userGetTotalStar() const { return store().getIntegerForKey(kStarTotalKey, 0); }
void Global::userSetTotalStar(int total) { storeInt(kStarTotalKey, total); }

// A hand-edited or damaged store can hold any number: read only what the game itself writes.
int Global::userGetStarForLevel(int level) const {
    return std::clamp(store().getIntegerForKey(starKey(level), 0), 0, kMostStars);
}
void Global::userSetStarForLevel(int level, int stars) { storeInt(starKey(level), stars); }

int Global::userGetUnlockForLevel(int level) const {
    return std::clamp(store().getIntegerForKey(lockKey(level), 0), 0, 1);
}
void Global::userSetUnlockForLevel(int level, int unlocked) {
    storeInt(lockKey(level), unlocked != 0 ? 1 : 0);
}
bool Global::levelOpen(int level) const {
    // The range test comes first, so a stray lock51 in the store opens nothing.
    if (level < 1 || level > kLevelCount) return false;
    return level == 1 || userGetUnlockForLevel(level) != 0;
}
