#include "engine/platform/SettingsStore.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include "engine/base/AtomicFile.h"
#include "engine/base/FileLock.h"
#include "engine/base/FloatText.h"
#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/platform/StoreFileReader.h"
#include "engine/platform/StoreMerge.h"

namespace hd {
namespace {

std::string errnoText() { return std::strerror(errno); }

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// The double whose shortest form is the float's shortest form, so the file shows 37.8 rather
// than 37.799999237060547, while reading it back still gives the very same float.
double floatForJson(float f) {
    double d = std::strtod(shortestFloatText(f).c_str(), nullptr);
    // The largest float's shortest form is a little above it: it still reads back as that float.
    const bool readsBack = std::fabs(d) > std::numeric_limits<float>::max()
                               ? std::fabs(f) == std::numeric_limits<float>::max() && (d > 0) == (f > 0) &&
                                     std::fabs(d) < 0x1.ffffffp127
                               : static_cast<float>(d) == f;
    if (!readsBack) d = static_cast<double>(f);  // exact fallback, never lossy
    return d;
}

nlohmann::json valueToJson(const SettingsStore::Value& value) {
    if (auto* i = std::get_if<int>(&value)) return *i;
    if (auto* b = std::get_if<bool>(&value)) return *b;
    return floatForJson(std::get<float>(value));
}

std::string dumpCompact(const nlohmann::json& j) {
    return j.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// A value or key for a log line: escaped (no raw control bytes) and at most ~60 characters.
std::string shortened(const std::string& text) {
    constexpr std::size_t kMost = 60;
    std::string escaped = dumpCompact(nlohmann::json(text));
    escaped = escaped.substr(1, escaped.size() - 2);
    if (escaped.size() <= kMost) return escaped;
    return escaped.substr(0, kMost) + "... (" + std::to_string(text.size()) + " bytes)";
}

// "3 values (\"a\" = 1, \"b\" = [2], and 1 more)": a whole kind of problem in one line.
std::string listed(const std::vector<std::pair<std::string, std::string>>& items, bool showValue) {
    constexpr std::size_t kShown = 3;
    std::string out;
    for (std::size_t n = 0; n < items.size() && n < kShown; ++n) {
        if (n) out += ", ";
        out += "\"" + shortened(items[n].first) + "\"";
        out += showValue ? " = " + shortened(items[n].second) : " (" + items[n].second + ")";
    }
    if (items.size() > kShown) out += ", and " + std::to_string(items.size() - kShown) + " more";
    return out;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

void SettingsStore::open(const std::string& path) { instance().openFile(path); }

void SettingsStore::resetInMemory() {
    failure_ = {};
    values_.clear();
    kept_.clear();
    changed_.clear();
    lastRead_.clear();
    path_.clear();
    cannotSave_ = false;
    unwritten_ = false;
}

std::string SettingsStore::backupPath(const std::string& path) { return path + ".bak"; }

bool SettingsStore::readValues(const std::string& file, const std::string& bytes, std::string& problem) {
    StoreFileContents contents;
    if (!StoreFileReader::read(bytes, contents, problem)) return false;
    values_ = std::move(contents.values);
    kept_ = std::move(contents.kept);
    lastRead_ = values_;
    const std::string count = std::to_string(contents.unusable.size());
    if (!contents.unusable.empty())
        logLine("settings: " + file + ": " + count + (contents.unusable.size() == 1 ? " value is" : " values are") +
                " not a number or a bool the game can use (" + listed(contents.unusable, true) +
                "); they read as the default and are kept in the file");
    if (!contents.dropped.empty())
        logLine("settings: " + file + ": dropped " + std::to_string(contents.dropped.size()) +
                (contents.dropped.size() == 1 ? " value" : " values") + " that cannot be kept (" +
                listed(contents.dropped, false) + "); every other key is read");
    return true;
}

void SettingsStore::openFile(const std::string& path) {
    resetInMemory();
    FileBytes file = readRegularFile(path, kMostFileBytes);
    if (file.missing) {
        path_ = path;  // a fresh start
        return;
    }
    if (!file.bytes) {
        // Perhaps only for now (permissions, a mount, a stray link): renaming or overwriting the
        // file would turn that into a lost game, so this run keeps everything in memory.
        logLine("settings: " + path + " " + file.problem +
                "; playing with defaults in memory and saving nothing, so the file is left as it is");
        cannotSave_ = true;
        return;
    }
    std::string problem;
    if (readValues(path, *file.bytes, problem)) {
        path_ = path;
        return;
    }
    values_.clear();
    kept_.clear();

    // Damaged: keep the bad bytes for whoever wants to look at them, and read back the last good
    // generation written beside the file.
    std::string aside = path + ".corrupt";
    for (int n = 1; exists(aside); ++n) aside = path + ".corrupt." + std::to_string(n);
    const bool movedAside = ::rename(path.c_str(), aside.c_str()) == 0;
    const std::string moveError = movedAside ? "" : errnoText();

    std::string recovered = "starting from defaults";
    const std::string backup = backupPath(path);
    FileBytes last = readRegularFile(backup, kMostFileBytes);
    std::string backupProblem;
    if (last.bytes && readValues(backup, *last.bytes, backupProblem)) {
        recovered = "read back the last good copy " + backup;
    } else {
        values_.clear();
        kept_.clear();
    }
    if (movedAside) {
        logLine("settings: " + path + " " + problem + "; moved it to " + aside + " and " + recovered);
        path_ = path;
    } else {
        logLine("settings: " + path + " " + problem + " and could not be moved to " + aside + " (" + moveError +
                "); " + recovered + " without saving, so it is not overwritten");
    }
}

int SettingsStore::getIntegerForKey(const std::string& key, int defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* i = std::get_if<int>(&it->second)) return *i;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1 : 0;
    float f = std::get<float>(it->second);
    // 2147483648.f is the first float past INT_MAX; -2147483648.f is exactly INT_MIN.
    if (!(f > -2147483649.f && f < 2147483648.f)) return defaultValue;
    return static_cast<int>(f);
}

float SettingsStore::getFloatForKey(const std::string& key, float defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* f = std::get_if<float>(&it->second)) return *f;
    if (auto* b = std::get_if<bool>(&it->second)) return *b ? 1.f : 0.f;
    return static_cast<float>(std::get<int>(it->second));
}

bool SettingsStore::getBoolForKey(const std::string& key, bool defaultValue) const {
    auto it = values_.find(key);
    if (it == values_.end()) return defaultValue;
    if (auto* b = std::get_if<bool>(&it->second)) return *b;
    if (auto* i = std::get_if<int>(&it->second)) return *i != 0;
    return std::get<float>(it->second) != 0.f;
}

void SettingsStore::setIntegerForKey(const std::string& key, int value) {
    changed_.insert(key);
    kept_.erase(key);
    values_[key] = value;
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        logLine("settings: refused to store a non-finite number under \"" + key + "\"");
        return;
    }
    changed_.insert(key);
    kept_.erase(key);
    values_[key] = value;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    changed_.insert(key);
    kept_.erase(key);
    values_[key] = value;
}

nlohmann::json SettingsStore::toJson() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) doc[key] = valueToJson(value);
    for (const auto& [key, raw] : kept_) doc[key] = nlohmann::json::parse(raw);
    return doc;
}

// One key a line, each value compact: readable by a person, and never much larger than the
// values themselves, however deeply a kept value nests.
std::string SettingsStore::fileText() const {
    std::map<std::string, std::string> lines;
    for (const auto& [key, value] : values_) lines[key] = dumpCompact(valueToJson(value));
    for (const auto& [key, raw] : kept_) lines[key] = raw;
    std::string out = "{";
    bool first = true;
    for (const auto& [key, text] : lines) {
        out += first ? "\n" : ",\n";
        first = false;
        out += dumpCompact(nlohmann::json(key)) + ": " + text;
    }
    out += "\n}\n";
    return out;
}

namespace {
SettingsStore::WrittenHook writtenHook = nullptr;
SettingsStore::RefreshHook refreshHook = nullptr;
}  // namespace

void SettingsStore::setWrittenHook(WrittenHook hook) { writtenHook = hook; }
void SettingsStore::setRefreshHook(RefreshHook hook) { refreshHook = hook; }

const char* SettingsStore::describe(SaveProblem problem) {
    switch (problem) {
        case SaveProblem::None: return "saved";
        case SaveProblem::DiskFull: return "disk full";
        case SaveProblem::CannotWrite: return "the folder cannot be written";
        case SaveProblem::OtherCopy: return "another copy of the game is stuck";
        case SaveProblem::CannotRead: return "the settings file cannot be read";
        case SaveProblem::TooLarge: return "too much to store";
    }
    return "not saved";
}

bool SettingsStore::failed(SaveProblem problem, const std::string& why) {
    failure_.problem = problem;
    ++failure_.failures;
    failure_.detail = why;
    if (problem != SaveProblem::CannotRead) unwritten_ = true;  // owed until a write succeeds
    return false;
}

bool SettingsStore::flush() {
    // Asked to keep progress in a file it could not read: the player hears of it (quietly
    // otherwise, as opening the file logged why).
    if (cannotSave_) return failed(SaveProblem::CannotRead, "the file could not be read when opened");
    if (path_.empty()) return true;
    if (mode_ == FlushMode::AtExit) {
        unwritten_ = true;
        return true;
    }
    return writeFile();
}

bool SettingsStore::writeBack() {
    if (cannotSave_) return false;
    if (!unwritten_ || path_.empty()) return true;
    return writeFile();
}

bool SettingsStore::retryFailedWrite() {
    if (mode_ != FlushMode::EveryWrite || failure_.problem == SaveProblem::None) return true;
    return writeBack();
}

void SettingsStore::mergeFromDisk() {
    if (refreshHook) refreshHook(path_);
    for (const std::string& file : {path_, backupPath(path_)}) {
        FileBytes disk = readRegularFile(file, kMostFileBytes);
        if (!disk.bytes) {
            if (disk.missing) return;  // nothing stored yet (a backup without a file is stale)
            continue;
        }
        StoreFileContents stored;
        std::string problem;
        if (!StoreFileReader::read(*disk.bytes, stored, problem)) continue;  // torn or foreign: try the backup
        StoreMerge::merge(values_, kept_, stored.values, stored.kept, changed_, lastRead_);
        return;
    }
}

bool SettingsStore::mergeStored() {
    if (cannotSave_ || path_.empty()) return false;
    FileLock lock(path_);
    mergeFromDisk();
    return true;
}

bool SettingsStore::writeFile() {
    FileLock lock(path_);
    if (lock.state() == FileLock::State::Stuck) {
        // Writing under a copy that is mid-write would have its stale merge land on top of
        // ours later: keep everything owed and try again at the next save.
        logLine("settings: " + lock.problem() + "; progress not saved yet");
        return failed(SaveProblem::OtherCopy, lock.problem());
    }
    if (lock.state() == FileLock::State::Failed) logLine("settings: " + lock.problem() + "; writing without it");
    mergeFromDisk();
    lock.progress();
    // Only what a killed writer left: a live writer's temporary is never touched.
    removeStaleTemporaries(path_);
    removeStaleTemporaries(backupPath(path_));
    const std::string data = fileText();
    if (data.size() > kMostFileBytes) {
        const std::string why = path_ + " would be " + std::to_string(data.size()) + " bytes, past the " +
                                std::to_string(kMostFileBytes) + " the game reads";
        logLine("settings: " + why + "; progress not saved");
        return failed(SaveProblem::TooLarge, why);
    }
    std::string why;
    if (!replaceFileAtomically(path_, data, why)) {
        const int error = errno;
        logLine("settings: " + why + "; progress not saved");
        return failed(error == ENOSPC || error == EDQUOT ? SaveProblem::DiskFull : SaveProblem::CannotWrite, why);
    }
    lock.progress();
    unwritten_ = false;
    failure_.problem = SaveProblem::None;
    failure_.detail.clear();
    changed_.clear();  // what we set is on disk: from now on the stored value is the latest
    lastRead_ = values_;
    if (writtenHook) writtenHook(path_, data);
    // The same bytes once more beside it: the copy that is read back if the file is ever damaged.
    if (!replaceFileAtomically(backupPath(path_), data, why)) logLine("settings: " + why + "; the backup copy is older");
    else if (writtenHook) writtenHook(backupPath(path_), data);
    return true;
}

}  // namespace hd
