// A recorded run of one level or of the survival run: the seed and the frame of every tap,
// counted from the first frame of the level scene (or of the run). Text, one item a line:
//   hopdash-replay 1
//   seed 1
//   level 3            ("level survival" for the survival run)
//   taps 12 70 131
//   frames 900
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct Replay {
    uint64_t seed = 1;
    int level = 1;
    bool survival = false;  // the survival run instead of a level
    std::vector<int> taps;  // ascending frame numbers; the tap comes before that frame's step
    int frames = 0;         // how many frames the run lasts

    static std::optional<Replay> parse(std::istream& in, std::string& error);
    static std::optional<Replay> load(const std::string& file, std::string& error);
    std::string toText() const;
};
