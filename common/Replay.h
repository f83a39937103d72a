// A recorded run of one level or of the survival run: the seed and the frame of every tap,
// counted from the first frame of the level scene (or of the run). Text, one item a line:
//   hopdash-replay 1
//   seed 1
//   level 3            ("level survival" for the survival run)
//   taps 12 70 131
//   frames 900
//   end
// The header comes first and the end line last, so a cut file is refused instead of played as
// a different run; "#" lines are comments and may follow the end line. Every item but the
// header and the end is given at most once; "level" and "frames" are needed, the seed is 1 and
// the taps none when left out.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct Replay {
    // A day of play at 60 frames a second: longer is no recording of ours, and a run that long
    // would keep a player of the file busy for hours.
    static constexpr int kMostFrames = 24 * 60 * 60 * 60;
    // A tap on every frame of such a day, with room for comments.
    static constexpr std::uintmax_t kMostBytes = 64u << 20;

    uint64_t seed = 1;
    int level = 1;
    bool survival = false;  // the survival run instead of a level
    std::vector<int> taps;  // ascending frame numbers below frames; the tap comes before that frame's step
    int frames = 0;         // how many frames the run lasts, 0 to kMostFrames

    // A refused replay leaves "line N: what is wrong" in error.
    static std::optional<Replay> parse(std::istream& in, std::string& error);
    static std::optional<Replay> load(const std::string& file, std::string& error);
    std::string toText() const;
};
