#include "common/KeptRuns.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <map>
#include <optional>
#include <sstream>
#include <tuple>
#include <utility>

#include "engine/base/AtomicFile.h"
#include "engine/base/FileLock.h"
#include "engine/base/RegularFile.h"
#include "stages/StageTable.h"

namespace fs = std::filesystem;

namespace {

constexpr const char* kExtension = ".replay";
// Foreign names quoted in the one line that tells of them.
constexpr std::size_t kForeignExamples = 3;

// Level 7 gives "level07" and level 12 "level12". These names are part of the file names on disk,
// so changing them would make read() skip the runs already kept.
std::string groupOf(const Replay& r) {
    if (r.survival) return "survival";
    char name[16];
    std::snprintf(name, sizeof name, "level%02d", r.level);
    return name;
}

int sortKey(const Replay& r) { return r.survival ? 1000 : r.level; }

// A name this game gives a kept run, taken apart: "level07-12.replay" -> ("level07", 12),
// "survival-best.replay" -> ("survival", 0).
struct OurName {
    std::string group;
    int number = 0;  // 0 for the best
};

std::optional<OurName> parseName(std::string_view file) {
    const std::string_view ext = kExtension;
    if (file.size() <= ext.size() || file.substr(file.size() - ext.size()) != ext) return std::nullopt;
    const std::string_view stem = file.substr(0, file.size() - ext.size());
    const auto dash = stem.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view group = stem.substr(0, dash), tail = stem.substr(dash + 1);
    auto digits = [](std::string_view s) {
        return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
    };
    if (group != "survival") {
        if (group.size() != 7 || group.substr(0, 5) != "level" || !digits(group.substr(5))) return std::nullopt;
        const int level = (group[5] - '0') * 10 + (group[6] - '0');
        if (level < 1 || level > kLevelCount) return std::nullopt;
    }
    OurName out{std::string(group), 0};
    if (tail == "best") return out;
    // As the game writes them: no leading zero, nine digits at most.
    if (!digits(tail) || tail[0] == '0' || tail.size() > 9) return std::nullopt;
    long long n = 0;
    for (char c : tail) n = n * 10 + (c - '0');
    if (n > KeptRuns::kMostNumber) return std::nullopt;
    out.number = static_cast<int>(n);
    return out;
}

// What the folder's names say, without opening a file.
struct Names {
    std::vector<OurName> ours;
    int highest = 0;
    std::size_t foreign = 0;
    std::vector<std::string> foreignExamples;
};

Names readNames(const std::string& folder) {
    Names out;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string file = it->path().filename().string();
        // A temporary of a write under way (another window of the game) or cut short.
        if (file.empty() || file[0] == '.' || file.find(".tmp.") != std::string::npos) continue;
        if (auto name = parseName(file)) {
            out.highest = std::max(out.highest, name->number);
            out.ours.push_back(std::move(*name));
        } else {
            if (out.foreignExamples.size() < kForeignExamples) out.foreignExamples.push_back(file);
            ++out.foreign;
        }
    }
    return out;
}

std::string fileOf(const std::string& id) { return id + kExtension; }
std::string idOf(const std::string& group, int number) {
    return group + "-" + (number ? std::to_string(number) : std::string("best"));
}

// The run a file of ours holds, or why it holds none. Only a regular file within the size
// limit is opened at all.
std::optional<Replay> readRun(const fs::path& path, const std::string& group, std::string& why) {
    std::error_code ec;
    const fs::file_status status = fs::status(path, ec);
    if (ec) {
        why = "cannot be examined (" + ec.message() + ")";
        return std::nullopt;
    }
    if (!fs::is_regular_file(status)) {
        why = fs::is_directory(status) ? "is a directory" : fs::is_fifo(status) ? "is a FIFO" : "is not a regular file";
        return std::nullopt;
    }
    if (fs::file_size(path, ec) > KeptRuns::kMostFileBytes && !ec) {
        why = "is larger than " + std::to_string(KeptRuns::kMostFileBytes) + " bytes";
        return std::nullopt;
    }
    hd::FileBytes bytes = hd::readRegularFile(path.string(), KeptRuns::kMostFileBytes);
    if (!bytes.bytes) {
        why = bytes.problem;
        return std::nullopt;
    }
    std::istringstream in(*bytes.bytes);
    auto replay = Replay::parse(in, why);
    if (replay && groupOf(*replay) != group) {
        why = "holds a run of " + replay->what() + ", not of its name's";
        return std::nullopt;
    }
    return replay;
}

}  // namespace

KeptRuns::KeptRuns(std::string folder, Report report, Mirror mirror)
    : folder_(std::move(folder)), report_(std::move(report)), mirror_(std::move(mirror)) {}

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

std::string KeptRuns::printable(std::string_view name) {
    static const char* kHex = "0123456789abcdef";
    std::string out;
    auto escape = [&](unsigned char c) {
        out += "\\x";
        out += kHex[c >> 4];
        out += kHex[c & 15];
    };
    for (std::size_t i = 0; i < name.size();) {
        const auto c = static_cast<unsigned char>(name[i]);
        if (c < 0x80) {
            if (c < 0x20 || c == 0x7f || c == '\\') escape(c); else out += static_cast<char>(c);
            ++i;
            continue;
        }
        // A whole UTF-8 character of U+00A0 or above passes (a player's folder may be named in
        // any language); the C1 controls, overlong forms and stray bytes do not.
        const std::size_t length = c >= 0xf0 && c <= 0xf4 ? 4 : c >= 0xe0 ? 3 : c >= 0xc2 && c < 0xe0 ? 2 : 0;
        bool whole = length > 0 && i + length <= name.size();
        char32_t point = length == 2 ? c & 0x1f : length == 3 ? c & 0x0f : c & 0x07;
        for (std::size_t k = 1; whole && k < length; ++k) {
            const auto next = static_cast<unsigned char>(name[i + k]);
            whole = (next & 0xc0) == 0x80;
            point = (point << 6) | (next & 0x3f);
        }
        const char32_t least = length == 2 ? 0xa0 : length == 3 ? 0x800 : 0x10000;
        if (whole && point >= least && point <= 0x10ffff && (point < 0xd800 || point > 0xdfff)) {
            out.append(name.substr(i, length));
            i += length;
        } else {
            escape(c);
            ++i;
        }
    }
    return out;
}

void KeptRuns::tell(const std::string& file, const std::string& why) {
    if (report_ && told_.insert(file).second)
        report_("kept runs: skipped " + printable((fs::path(folder_) / file).string()) + ": " + printable(why));
}

void KeptRuns::read() {
    runs_.clear();
    read_ = true;
    std::error_code ec;
    if (!fs::is_directory(folder_, ec)) return;
    Names names = readNames(folder_);
    if (names.foreign > 0 && !toldForeign_ && report_) {
        toldForeign_ = true;
        std::string line = "kept runs: " + std::to_string(names.foreign) + (names.foreign == 1 ? " file" : " files") +
                           " in " + printable(folder_) + " not named as this game names its runs, left alone (";
        for (std::size_t i = 0; i < names.foreignExamples.size(); ++i)
            line += (i ? ", '" : "'") + printable(names.foreignExamples[i]) + "'";
        line += names.foreign > names.foreignExamples.size() ? ", ...)" : ")";
        report_(line);
    }
    // Only what can be listed is opened: each group's best and its last few by number.
    std::map<std::string, std::vector<int>> numbers;
    for (const OurName& n : names.ours) numbers[n.group].push_back(n.number);
    for (auto& [group, list] : numbers) {
        std::sort(list.begin(), list.end(), [](int a, int b) { return (a == 0) != (b == 0) ? a == 0 : a > b; });
        const std::size_t open = std::min(list.size(), static_cast<std::size_t>(kLastKept) + (list[0] == 0 ? 1 : 0));
        for (std::size_t i = 0; i < open; ++i) {
            const std::string id = idOf(group, list[i]);
            const fs::path path = fs::path(folder_) / fileOf(id);
            std::string why;
            auto replay = readRun(path, group, why);
            if (!replay) {
                tell(fileOf(id), why);
                continue;
            }
            Run run{id, std::move(*replay), list[i] == 0, list[i], 0};
            auto time = fs::last_write_time(path, ec);
            if (!ec) {
                // Through the two clocks' present: every standard library has that much.
                auto sys = std::chrono::system_clock::now() +
                           std::chrono::duration_cast<std::chrono::system_clock::duration>(
                               time - fs::file_time_type::clock::now());
                run.when = std::chrono::system_clock::to_time_t(sys);
            }
            runs_.push_back(std::move(run));
        }
    }
    std::sort(runs_.begin(), runs_.end(), [](const Run& a, const Run& b) {
        if (sortKey(a.replay) != sortKey(b.replay)) return sortKey(a.replay) < sortKey(b.replay);
        if (a.best != b.best) return a.best;
        return a.number > b.number;
    });
}

const std::vector<KeptRuns::Run>& KeptRuns::runs() {
    if (!read_) read();
    return runs_;
}

const KeptRuns::Run* KeptRuns::find(const std::string& id) {
    for (const Run& r : runs())
        if (r.id == id) return &r;
    return nullptr;
}

bool KeptRuns::write(const std::string& id, const Replay& run) {
    const std::string text = run.toText();
    const std::string path = (fs::path(folder_) / fileOf(id)).string();
    std::string why;
    if (!hd::replaceFileAtomically(path, text, why)) {
        if (report_) report_("kept runs: " + printable(why));
        return false;
    }
    if (mirror_.written) mirror_.written(fileOf(id), text);
    return true;
}

void KeptRuns::remove(const std::string& id) {
    std::error_code ec;
    fs::remove(fs::path(folder_) / fileOf(id), ec);
    if (mirror_.removed) mirror_.removed(fileOf(id));
}

void KeptRuns::renumber() {
    Names names = readNames(folder_);
    std::vector<OurName> numbered;
    for (OurName& n : names.ours)
        if (n.number) numbered.push_back(std::move(n));
    std::sort(numbered.begin(), numbered.end(),
              [](const OurName& a, const OurName& b) { return std::tie(a.number, a.group) < std::tie(b.number, b.group); });
    // In ascending order each new number is at most the old one, so no rename lands on a file
    // not yet renamed, and a kill half-way leaves the order as it was.
    int next = 0;
    for (const OurName& n : numbered) {
        const std::string from = fileOf(idOf(n.group, n.number)), to = fileOf(idOf(n.group, ++next));
        if (from == to) continue;
        const fs::path dir(folder_);
        std::error_code ec;
        if (fs::exists(dir / to, ec)) continue;
        fs::rename(dir / from, dir / to, ec);
        if (ec) continue;
        if (mirror_.written) {
            hd::FileBytes bytes = hd::readRegularFile((dir / to).string(), kMostFileBytes);
            if (bytes.bytes) mirror_.written(to, *bytes.bytes);
        }
        if (mirror_.removed) mirror_.removed(from);
    }
    if (report_)
        report_("kept runs: the numbers in " + printable(folder_) + " reached " + std::to_string(kMostNumber) +
                "; its " + std::to_string(numbered.size()) + " numbered runs now count from 1");
}

bool KeptRuns::keep(const Replay& run) {
    if (const std::size_t size = run.toText().size(); size > kMostFileBytes) {
        if (report_) report_("kept runs: " + run.summary() + " is too long to keep (" + std::to_string(size) + " bytes)");
        return false;
    }
    std::error_code ec;
    fs::create_directories(folder_, ec);
    // Another copy of the game keeps its runs here too: number, judge and trim only under the
    // lock, from what the folder holds now.
    hd::FileLock lock(folder_);
    if (!lock.mayWrite() && report_) report_("kept runs: " + printable(lock.problem()) + "; keeping the run all the same");
    read_ = false;  // what runs() lists is read again
    // Temporaries a writer left behind (killed mid-write); a live writer's are left alone.
    hd::removeAbandonedTemporariesIn(folder_, ".replay");

    Names names = readNames(folder_);
    if (names.highest >= kMostNumber) {
        renumber();
        names = readNames(folder_);
    }
    const std::string group = groupOf(run);
    int number = names.highest + 1;
    // Under the lock nothing is at the name; without it another copy may have just taken it.
    while (number < kMostNumber && fs::exists(fs::path(folder_) / fileOf(idOf(group, number)), ec)) ++number;
    // A name past the limit would never be listed again: an attempt with no number left (the
    // renumbering refused, a folder of read-only names) is not kept.
    const bool room = number <= kMostNumber;
    if (!room && report_) report_("kept runs: no number left in " + printable(folder_) + "; this attempt is not kept");
    const bool keptNumbered = room && write(idOf(group, number), run);
    bool ok = keptNumbered;

    if (run.survival || run.end == Replay::End::Passed) {
        const std::string bestId = idOf(group, 0);
        std::string why;
        // A damaged best (or a foreign file at its name) is no best to beat.
        auto best = readRun(fs::path(folder_) / fileOf(bestId), group, why);
        if (!best || better(run, *best)) ok = write(bestId, run) && ok;
    }

    // The oldest of the group beyond the last few go: what is in the folder now, the other
    // copy's newest included.
    std::vector<int> recent;
    for (const OurName& n : names.ours)
        if (n.number && n.group == group) recent.push_back(n.number);
    if (keptNumbered) recent.push_back(number);
    std::sort(recent.rbegin(), recent.rend());
    recent.erase(std::unique(recent.begin(), recent.end()), recent.end());
    for (std::size_t i = kLastKept; i < recent.size(); ++i) remove(idOf(group, recent[i]));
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
