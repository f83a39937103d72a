#include "engine/platform/StoreMerge.h"

#include <variant>

namespace hd {
namespace {

StoreMerge::Rule g_rule = nullptr;

double asNumber(const SettingsStore::Value& v) {
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* b = std::get_if<bool>(&v)) return *b ? 1 : 0;
    return std::get<float>(v);
}

}  // namespace

void StoreMerge::setRule(Rule rule) { g_rule = rule; }

KeyMerge StoreMerge::ruleFor(const std::string& key) { return g_rule ? g_rule(key) : KeyMerge::Foreign; }

void StoreMerge::merge(SettingsStore::Values& mine, std::map<std::string, std::string>& mineKept,
                       const SettingsStore::Values& stored, const std::map<std::string, std::string>& storedKept,
                       const std::set<std::string>& changedHere) {
    for (const auto& [key, theirs] : stored) {
        auto own = mine.find(key);
        if (ruleFor(key) == KeyMerge::Highest) {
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
}

}  // namespace hd
