// How two copies of the game writing one settings store combine their values (two desktops,
// two simulators, two browser tabs): before each write, the writer merges what is stored now.
//
// Each key has a rule, given by the game (the engine knows no key names):
//  - Highest: the larger number wins, whoever wrote it (stars, unlocks, best score), so a star
//    never goes down and a level never relocks because of another copy.
//  - Counter: each copy adds what it counted since it last read the store, so two copies
//    counting at once lose none of each other's counts (the play count).
//  - Latest: the writer's own value if it set the key since it last read the store, else the
//    stored one (switches, the last level, the last score).
//  - Foreign: not a key the game uses; as Latest, and it counts against the room kept for such
//    values (see StoreFileReader).
// Keys only one side holds are kept.
#pragma once

#include <map>
#include <set>
#include <string>

#include "engine/platform/SettingsStore.h"

namespace hd {

enum class KeyMerge { Highest, Counter, Latest, Foreign };

class StoreMerge {
public:
    using Rule = KeyMerge (*)(const std::string& key);

    // The game's rule; until one is set every key is Foreign.
    static void setRule(Rule rule);
    static KeyMerge ruleFor(const std::string& key);

    // Merges stored (what the file holds now) into mine (this copy's values and kept values),
    // given the keys this copy has set since it last read the store and the values it read then
    // (lastRead, which becomes what stored holds).
    static void merge(SettingsStore::Values& mine, std::map<std::string, std::string>& mineKept,
                      const SettingsStore::Values& stored, const std::map<std::string, std::string>& storedKept,
                      const std::set<std::string>& changedHere, SettingsStore::Values& lastRead);
};

}  // namespace hd
