#include "engine/platform/StoreMerge.h"

#include <algorithm>
#include <climits>
#include <variant>

namespace hd {
namespace {

StoreMerge::Rule g_rule = nullptr;

double asNumber(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return std::get<float>(v);
}

// A count: what is stored plus what this copy counted since it read `before`. Both whole numbers,
// or the larger one wins as for Highest.
SettingsStore::Value counted(const SettingsStore::Value& stored, const SettingsStore::Value& mine,
                             const SettingsStore::Value* before) {
    const int* s = std::get_if<int>(&stored);
    const int* m = std::get_if<int>(&mine);
    const int* b = before ? std::get_if<int>(before) : nullptr;
    if (!s || !m || (before && !b)) return asNumber(stored) > asNumber(mine) ? stored : mine;
    const long long sum = static_cast<long long>(*s) + *m - (b ? *b : 0);
    return static_cast<int>(std::clamp<long long>(sum, INT_MIN, INT_MAX));
}

}  // namespace

void StoreMerge::setRule(Rule rule) { g_rule = rule; }

KeyMerge StoreMerge::ruleFor(const std::string& key) { return g_rule ? g_rule(key) : KeyMerge::Foreign; }

void StoreMerge::merge(SettingsStore::Values& mine, std::map<std::string, std::string>& mineKept,
                       const SettingsStore::Values& stored, const std::map<std::string, std::string>& storedKept,
                       const std::set<std::string>& changedHere, SettingsStore::Values& lastRead) {
    for (const auto& [key, theirs] : stored) {
        auto own = mine.find(key);
        const KeyMerge rule = ruleFor(key);
        if (rule == KeyMerge::Counter && own != mine.end() && changedHere.count(key)) {
            auto before = lastRead.find(key);
            own->second = counted(theirs, own->second, before == lastRead.end() ? nullptr : &before->second);
            mineKept.erase(key);
            continue;
        }
        if (rule == KeyMerge::Highest) {
            // A number beats a value the game cannot use; the larger number beats the smaller.
            if (own == mine.end() || asNumber(theirs) > asNumber(own->second)) {
                mine[key] = theirs;
                mineKept.erase(key);
            }
            continue;
        }
        if (changedHere.count(key)) continue;
        mine[key] = theirs;
        mineKept.erase(key);
    }
    for (const auto& [key, raw] : storedKept) {
        if (changedHere.count(key) || mine.count(key)) {
            // Ours is a number (or we set it): a Highest key keeps the number, a Latest key
            // that we did not set takes the stored one.
            if (changedHere.count(key) || ruleFor(key) == KeyMerge::Highest) continue;
            mine.erase(key);
        }
        mineKept[key] = raw;
    }
    // From now on a count is told from what the file holds.
    lastRead = stored;
}

}  // namespace hd
