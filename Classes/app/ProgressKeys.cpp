#include "app/ProgressKeys.h"

#include <cctype>

namespace {

// "star" + 1..50 or "lock" + 2..50, written as the game writes them (no leading zero).
bool isLevelKey(const std::string& key, const char* prefix, int first) {
    const std::string p = prefix;
    if (key.size() <= p.size() || key.size() > p.size() + 2 || key.compare(0, p.size(), p) != 0) return false;
    int n = 0;
    for (std::size_t i = p.size(); i < key.size(); ++i) {
        if (!std::isdigit(static_cast<unsigned char>(key[i]))) return false;
        n = n * 10 + (key[i] - '0');
    }
    return key[p.size()] != '0' && n >= first && n <= 50;
}

}  // namespace

hd::KeyMerge progressKeyMerge(const std::string& key) {
    if (isLevelKey(key, "star", 1) || isLevelKey(key, "lock", 2)) return hd::KeyMerge::Highest;
    // Two copies started at once each count their own launch; the star total is recounted by
    // the level list and only rises with the stars.
    if (key == "keyGamePlayTotal") return hd::KeyMerge::Counter;
    if (key == "best-score" || key == "keyGameStarTotal") return hd::KeyMerge::Highest;
    if (key == "keyGameSoundMusic" || key == "keyGameSoundEffect" || key == "userDefaultCurentLevel" ||
        key == "last-score" || key == "reduceMotion" || key == "oneSwitch" ||
        key == "keyJump" || key == "keyPause")
        return hd::KeyMerge::Latest;
    return hd::KeyMerge::Foreign;
}
