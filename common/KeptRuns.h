// The runs a player's game keeps to be watched again: a folder of replay files beside the
// settings file. For each level it keeps the best pass (most stars, then fewest frames) and the
// last few attempts; for the survival run the longest run and the last few. Each file is
// written whole or not at all, and none is larger than kMostFileBytes, so the folder stays
// bounded (kLastKept + 1 files for each level and the survival run).
//
// Files are named by what they hold: "level07-best.replay", "level07-12.replay" (the twelfth
// run kept), "survival-best.replay"; the name without ".replay" is the run's id. Numbers go
// from 1 to kMostNumber, one count for the whole folder.
//
// Two copies of the game may share the folder (two windows on one profile): each keep takes
// the folder's lock ("<folder>.lock") and numbers, judges and trims against what the folder
// holds then, never against what this copy read earlier, so no two runs get one id, a worse
// pass never replaces the other copy's better best, and what the other copy just kept is not
// trimmed away.
//
// The folder is read lazily: nothing at construction, names only to number a run, and to list
// the runs only the files that can be listed are opened (per level the best and the last
// kLastKept by number). Such a file that is no run of ours (damaged, of other rules) is reported
// once and skipped: never listed or played, and a later run of its name replaces it. Files
// whose names the game does not give are left alone and told in one line however many there
// are; names are always printed with control characters escaped.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "common/Replay.h"

class KeptRuns {
public:
    static constexpr int kLastKept = 3;
    // About nine hours of survival at a tap a second: longer runs are not kept.
    static constexpr std::uintmax_t kMostFileBytes = 256 * 1024;
    // Nine digits. A folder whose highest number is this one (planted, or a billion runs later)
    // has its numbered runs renumbered from 1 in their order, so names never grow past it.
    static constexpr int kMostNumber = 999'999'999;

    struct Run {
        std::string id;
        Replay replay;
        bool best = false;   // the best of its level (or the longest survival run)
        int number = 0;      // the order of keeping, for the last few; 0 for a best
        std::time_t when = 0;
    };
    using Report = std::function<void(const std::string&)>;
    // What a host with a storage of its own (the web page) does after each change of a file.
    struct Mirror {
        std::function<void(const std::string& file, const std::string& text)> written;
        std::function<void(const std::string& file)> removed;
    };

    // Reads nothing yet; report gets the lines of skipped files when the runs are first read.
    explicit KeptRuns(std::string folder, Report report, Mirror mirror = {});

    // Keeps a finished run, under the folder's lock: as its level's (or the survival run's)
    // newest, trimming the oldest, and as the best when it beats the best now in the folder.
    // False when nothing could be written (reported).
    bool keep(const Replay& run);

    // Levels in order, then the survival run; for each the best, then the newest first. Read
    // from the folder when first asked and again after a keep.
    const std::vector<Run>& runs();
    const Run* find(const std::string& id);
    const std::string& folder() const { return folder_; }

    // The folder beside a settings file.
    static std::string folderBeside(const std::string& settingsFile);
    // Whether a beats b as the kept best of their level or survival run.
    static bool better(const Replay& a, const Replay& b);
    // One line for a listing: id, what the run was, how it ended, the date.
    static std::string describe(const Run& run);
    // A file name as it may go to a terminal or a log: control characters, backslashes and
    // bytes that are no UTF-8 as \xNN, so no escape sequence or line break passes raw.
    static std::string printable(std::string_view name);

private:
    void read();
    bool write(const std::string& id, const Replay& run);
    void remove(const std::string& id);
    void renumber();
    void tell(const std::string& file, const std::string& why);

    std::string folder_;
    Report report_;
    Mirror mirror_;
    std::vector<Run> runs_;
    bool read_ = false;                 // runs_ is what the folder held at the last read
    std::set<std::string> told_;        // files reported already, so each is told once
    bool toldForeign_ = false;
};
