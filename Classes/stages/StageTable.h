// Level number to level class.
#pragma once

class CoreLevel;

// Levels 1 to kLevelCount make the catalogue.
inline constexpr int kLevelCount = 50;
// No level has more lives (a run of one is reckoned to last at most so many).
inline constexpr int kMostLives = 8;

// A new level of the class for level n, or null if its construction failed. Numbers outside
// the catalogue play the course of the last level.
CoreLevel* createStage(int n);
