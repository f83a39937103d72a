// A recorded run of one level or of the survival run: the seed and the frame of every tap,
// counted from the first frame of the level scene (or of the run). Text, one item a line:
//   hopdash-replay 1
//   seed 1
//   level 3            ("level survival" for the survival run)
//   taps 12 70 131
//   frames 900
//   rules 1            (the version of the game's rules it was made with)
//   result passed 4    (what the run came to, as recorded: only for showing it)
//   end
// The header comes first and the end line last, so a cut file is refused instead of played as
// a different run; "#" lines are comments and may follow the end line. Every item but the
// header and the end is given at most once; "level" and "frames" are needed, the seed is 1 and
// the taps none when left out. A file without "rules" was made before the item existed, by the
// first rules; one of other rules is refused, since it would not play out the same.
// "result" is the recording host's note of the end ("passed STARS", "lost" or "left" for a
// level; "caught METRES" or "left METRES" for the survival run): the game never trusts it, a
// run shows what it comes to when it is played.
#pragma once

#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

struct Replay {
    // Raise it with every change that makes a recorded run play out otherwise (a level's
    // course, the survival run's spawns, the hero's jump): runs of other rules are refused.
    static constexpr int kRulesVersion = 1;

    enum class End { Unknown, Passed, Lost, Left, Caught };

    // A day of play at 60 frames a second: longer is no recording of ours, and a run that long
    // would keep a player of the file busy for hours.
    static constexpr int kMostFrames = 24 * 60 * 60 * 60;
    // The most frames a run of a level, or of the survival run, can last: a longer one is
    // refused when it is read (see Replay.cpp for how each is reckoned). Well under a day.
    static int mostFramesOf(bool survival);
    // A tap on every frame of such a day, with room for comments.
    static constexpr std::uintmax_t kMostBytes = 64u << 20;

    uint64_t seed = 1;
    int level = 1;
    bool survival = false;  // the survival run instead of a level
    std::vector<int> taps;  // ascending frame numbers below frames; the tap comes before that frame's step
    int frames = 0;         // how many frames the run lasts, 0 to mostFramesOf(survival)
    int rules = kRulesVersion;
    End end = End::Unknown;  // the recorded result, when there is one
    int stars = 0;           // with End::Passed: 1 to 5
    int distance = 0;        // survival, with End::Caught or End::Left: metres

    // "level 7", "survival run"
    std::string what() const;
    // "level 7, passed with 4 stars", "survival run, 812 m": what() with the recorded result.
    std::string summary() const;

    // A refused replay leaves "line N: what is wrong" in error.
    static std::optional<Replay> parse(std::istream& in, std::string& error);
    static std::optional<Replay> load(const std::string& file, std::string& error);
    std::string toText() const;
};
