// How the game's keys merge when two copies of the game (two windows, two browser tabs) save
// to one store: progress only ever rises, the rest is the latest writer's.
#pragma once

#include <string>

#include "engine/platform/StoreMerge.h"

// star%d, lock%d, best-score, keyGamePlayTotal and keyGameStarTotal: Highest. The sound
// switches, userDefaultCurentLevel and last-score: Latest. Any other key: Foreign.
hd::KeyMerge progressKeyMerge(const std::string& key);
