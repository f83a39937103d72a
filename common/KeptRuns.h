// The runs a player's game keeps to be watched again: a folder of replay files beside the
// settings file. For each level it keeps the best pass (most stars, then fewest frames) and the
// last few attempts; for the survival run the longest run and the last few. Each file is
// written whole or not at all, and none is larger than kMostFileBytes, so the folder stays
// bounded (kLastKept + 1 files for each level and the survival run).
//
// Files are named by what they hold: "level07-best.replay", "level07-12.replay" (the twelfth
// run kept), "survival-best.replay"; the name without ".replay" is the run's id. A file there
// that is no run of ours (damaged, foreign, of other rules) is reported once, when the folder is
// read, and skipped: it is never listed or played, and a later run of its name replaces it.
#pragma once

#include <cstdint>
#include <ctime>
#include <functional>
#include <string>
#include <vector>

#include "common/Replay.h"

class KeptRuns {
public:
    static constexpr int kLastKept = 3;
    // About nine hours of survival at a tap a second: longer runs are not kept.
    static constexpr std::uintmax_t kMostFileBytes = 256 * 1024;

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

    // Reads the folder (missing is empty); report gets one line for each file it skips.
    explicit KeptRuns(std::string folder, Report report, Mirror mirror = {});

    // Keeps a finished run: as its level's (or the survival run's) newest, trimming the oldest,
    // and as the best when it beats the best. False when nothing could be written (reported).
    bool keep(const Replay& run);

    // Levels in order, then the survival run; for each the best, then the newest first.
    const std::vector<Run>& runs() const { return runs_; }
    const Run* find(const std::string& id) const;
    const std::string& folder() const { return folder_; }

    // The folder beside a settings file.
    static std::string folderBeside(const std::string& settingsFile);
    // Whether a beats b as the kept best of their level or survival run.
    static bool better(const Replay& a, const Replay& b);
    // One line for a listing: id, what the run was, how it ended, the date.
    static std::string describe(const Run& run);

private:
    void read();
    bool write(const std::string& id, const Replay& run, bool best, int number);
    void remove(const std::string& id);
    void sort();

    std::string folder_;
    Report report_;
    Mirror mirror_;
    std::vector<Run> runs_;
    int lastNumber_ = 0;
};
