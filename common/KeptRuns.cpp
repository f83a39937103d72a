/*
 * Keeps replays as files in one folder, with a list of them in memory. Each group, a level or the
 * survival mode, has numbered recent runs and at most one best run. read() fills the list once at
 * construction; after that keep() adds a run through write() and trims old ones through remove(),
 * which change the disk, the mirror and the list together. File names carry the group and number,
 * so read() checks them against the contents.
 */
#include "common/KeptRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <sstream>
#include <utility>

#include "common/Numbers.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/RegularFile.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".replay";

// Level 7 gives "level07" and level 12 "level12". These names are part of the file names on disk,
// so changing them would make read() skip the runs already kept.
std::string groupOf(const Replay& r) {
    if (r.survival) return "survival";
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", r.level);
    return name;
}

// "level07-best" -> ("level07", "best"); false when the name is none of ours.
bool splitId(const std::string& id, std::string& group, std::string& tail) {
    auto dash = id.rfind('-');
    if (dash == std::string::npos) return false;
    group = id.substr(0, dash);
    tail = id.substr(dash + 1);
    // Both halves must have text: "level07-" and "-best" are refused.
    return !group.empty() && !tail.empty();
}

int sortKey(const Replay& r) { return r.survival ? 1000 : r.level; }

}  // namespace

KeptRuns::KeptRuns(std::string folder, Report report, Mirror mirror)
    : folder_(std::move(folder)), report_(std::move(report)), mirror_(std::move(mirror)) {
    read();
}

std::string KeptRuns::folderBeside(const std::string& settingsFile) {
    fs::path p(settingsFile);
    return (p.has_parent_path() ? p.parent_path() / "replays" : fs::path("replays")).string();
}

// True only when a is strictly better, so on a tie the kept run stays. Survival goes by distance.
// For levels a pass beats a failure, then more stars win, then fewer frames: 3 stars in 900 frames
// beats 3 stars in 1000, but not the other way round.
bool KeptRuns::better(const Replay& a, const Replay& b) {
    if (a.survival) return a.distance > b.distance;
    if (a.end != Replay::End::Passed) return false;
    if (b.end != Replay::End::Passed) return true;
    if (a.stars != b.stars) return a.stars > b.stars;
    return a.frames < b.frames;
}

void KeptRuns::read() {
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    for (const fs::directory_entry& e : fs::directory_iterator(folder_, ec)) {
        const std::string file = e.path().filename().string();
        // A temporary of a write under way (another window of the game) or cut short.
        if (file.empty() || file[0] == '.' || file.find(".tmp.") != std::string::npos) continue;
        // A file that cannot be used is reported and left on disk; it just does not enter the
        // list.
        auto skip = [&](const std::string& why) {
            if (report_) report_("kept runs: skipped " + e.path().string() + ": " + why);
        };
        if (e.path().extension() != kExtension) {
            skip("not a kept run (no .replay file)");
            continue;
        }
        const std::string id = e.path().stem().string();
        std::string group, tail, problem;
        if (!splitId(id, group, tail)) {
            skip("not a name this game gives its runs");
            continue;
        }
        hd::FileBytes bytes = hd::readRegularFile(e.path().string(), kMostFileBytes);
        if (!bytes.bytes) {
            skip(bytes.problem);
            continue;
        }
        std::istringstream in(*bytes.bytes);
        std::string error;
        auto replay = Replay::parse(in, error);
        if (!replay) {
            skip(error);
            continue;
        }
        // A best run keeps number 0, which leaves lastNumber_ alone.
        Run run{id, *replay, tail == "best", 0, 0};
        if (!run.best) {
            auto n = checked::whole(tail, 1, 1000000000, problem);
            if (!n) {
                skip("not a name this game gives its runs");
                continue;
            }
            run.number = static_cast<int>(*n);
        }
        // Sorting and trimming use the replay's own group, not the id. A level 8 run in
        // "level07-3.replay" would otherwise count towards level 8 under the wrong name.
        if (group != groupOf(run.replay)) {
            skip("holds a run of " + run.replay.what() + ", not of its name's");
            continue;
        }
        auto time = fs::last_write_time(e.path(), ec);
        // If the time cannot be read, when stays 0 and describe() leaves out the date.
        if (!ec) {
            // Through the two clocks' present: every standard library has that much.
            auto sys = std::chrono::system_clock::now() + std::chrono::duration_cast<std::chrono::system_clock::duration>(
                                                              time - fs::file_time_type::clock::now());
            run.when = std::chrono::system_clock::to_time_t(sys);
        }
        // New runs must number above every run loaded, or keep() would replace an existing file.
        lastNumber_ = std::max(lastNumber_, run.number);
        runs_.push_back(std::move(run));
    }
    sort();
}

// Groups come in level order with survival after them. Within a group the best run leads and the
// rest go from newest to oldest: level02-best, level02-9, level02-4, survival-best.
void KeptRuns::sort() {
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        if (sortKey(a.replay) != sortKey(b.replay)) return sortKey(a.replay) < sortKey(b.replay);
        if (a.best != b.best) return a.best;
        return a.number > b.number;
    });
}

const KeptRuns::Run* KeptRuns::find(const std::string& id) const {
    for (const Run& r : runs_)
        if (r.id == id) return &r;
    return nullptr;
}

// The list and the mirror change only after the file is in place, so a failed write leaves the old
// entry standing.
bool KeptRuns::write(const std::string& id, const Replay& run, bool best, int number) {
    const std::string text = run.toText();
    std::error_code ec;
    fs::create_directories(folder_, ec);
    const std::string path = (fs::path(folder_) / (id + kExtension)).string();
    std::string why;
    if (!hd::replaceFileAtomically(path, text, why)) {
        if (report_) report_("kept runs: " + why);
        return false;
    }
    if (mirror_.written) mirror_.written(id + kExtension, text);
    // An entry of the same id goes first, so a new best run takes the place of the old one instead
    // of being listed twice.
    runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.id == id; }), runs_.end());
    runs_.push_back(Run{id, run, best, number, std::time(nullptr)});
    return true;
}

void KeptRuns::remove(const std::string& id) {
    std::error_code ec;
    fs::remove(fs::path(folder_) / (id + kExtension), ec);
    if (mirror_.removed) mirror_.removed(id + kExtension);
    runs_.erase(std::remove_if(runs_.begin(), runs_.end(), [&](const Run& r) { return r.id == id; }), runs_.end());
}

bool KeptRuns::keep(const Replay& run) {
    // The same limit that read() passes when loading, checked before anything is written.
    if (const std::size_t size = run.toText().size(); size > kMostFileBytes) {
        if (report_) report_("kept runs: " + run.summary() + " is too long to keep (" + std::to_string(size) + " bytes)");
        return false;
    }
    const std::string group = groupOf(run);
    // One counter serves all groups: after level03-4 the next survival run is survival-5. It moves
    // on only when the write succeeds, so a failed number is used again.
    const int number = lastNumber_ + 1;
    bool ok = write(group + "-" + std::to_string(number), run, false, number);
    if (ok) lastNumber_ = number;

    const std::string bestId = group + "-best";
    // Looked up after the first write, because write() changes runs_ and would leave an earlier
    // pointer dangling. For the same reason best is not used after the second one.
    const Run* best = find(bestId);
    if ((run.survival || run.end == Replay::End::Passed) && (!best || better(run, best->replay)))
        ok = write(bestId, run, true, 0) && ok;

    // The oldest of the group beyond the last few go.
    std::vector<std::pair<int, std::string>> recent;
    // The ids are copied, since remove() erases from runs_ while the loop below is still going.
    for (const Run& r : runs_)
        if (!r.best && groupOf(r.replay) == group) recent.emplace_back(r.number, r.id);
    // Sorting through reverse iterators puts the highest number first, so everything from index
    // kLastKept on is the oldest.
    std::sort(recent.rbegin(), recent.rend());
    for (std::size_t i = kLastKept; i < recent.size(); ++i) remove(recent[i].second);
    sort();
    return ok;
}

std::string KeptRuns::describe(const Run& run) {
    char date[32] = "";
    if (run.when) {
        std::tm tm{};
        localtime_r(&run.when, &tm);
        std::strftime(date, sizeof date, "%Y-%m-%d %H:%M", &tm);
    }
    std::string line = run.id;
    // Pads to column 16 or by at least two spaces: "level07-best" (12 characters) grows to 16,
    // while a 15-character id grows to 17.
    line.resize(std::max<std::size_t>(line.size() + 2, 16), ' ');
    line += run.replay.summary();
    if (run.best) line += run.replay.survival ? " (longest)" : " (best)";
    if (*date) line += std::string("  ") + date;
    return line;
}
