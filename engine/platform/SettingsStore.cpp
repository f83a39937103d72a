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

#include "engine/base/FloatText.h"
#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"

namespace hd {
namespace {

std::string errnoText() { return std::strerror(errno); }

bool exists(const std::string& path) {
    struct stat st;
    return ::lstat(path.c_str(), &st) == 0;
}

// double -> float without leaving the float range: the shortest form of the largest float,
// 3.4028235e38, is a little above it as a double and must still read back as that float.
std::optional<float> toFloat(double d) {
    if (!std::isfinite(d)) return std::nullopt;
    constexpr double kRoundsToMax = 0x1.ffffffp127;  // halfway to 2^128: past it would round to inf
    if (std::fabs(d) >= kRoundsToMax) return std::nullopt;
    if (std::fabs(d) > std::numeric_limits<float>::max())
        return d > 0 ? std::numeric_limits<float>::max() : -std::numeric_limits<float>::max();
    return static_cast<float>(d);
}

// The double whose shortest form is the float's shortest form, so the file shows 37.8 rather
// than 37.799999237060547, while reading it back still gives the very same float.
double floatForJson(float f) {
    double d = std::strtod(shortestFloatText(f).c_str(), nullptr);
    if (toFloat(d) != f) d = static_cast<double>(f);  // exact fallback, never lossy
    return d;
}

// One JSON value as a store value, or nothing when the file holds a type the store never writes.
std::optional<SettingsStore::Value> valueFromJson(const nlohmann::json& j) {
    if (j.is_boolean()) return SettingsStore::Value{j.get<bool>()};
    if (j.is_number_unsigned()) {
        auto u = j.get<std::uint64_t>();
        if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return std::nullopt;
        return SettingsStore::Value{static_cast<int>(u)};
    }
    if (j.is_number_integer()) {
        auto i = j.get<std::int64_t>();
        if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max())
            return std::nullopt;
        return SettingsStore::Value{static_cast<int>(i)};
    }
    if (j.is_number_float()) {
        auto f = toFloat(j.get<double>());
        if (!f) return std::nullopt;
        return SettingsStore::Value{*f};
    }
    return std::nullopt;
}

bool writeAll(int fd, const std::string& data) {
    const char* p = data.data();
    std::size_t left = data.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    return true;
}

std::string folderOf(const std::string& path) {
    auto slash = path.find_last_of('/');
    if (slash == std::string::npos) return ".";
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

// Writes "<path>.tmp" in the same folder, syncs it, renames it over path and syncs the folder,
// so a kill at any moment leaves either the previous file or the new one.
bool writeAtomically(const std::string& path, const std::string& data, std::string& why) {
    const std::string tmp = path + ".tmp";
    int fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        why = "cannot write " + tmp + " (" + errnoText() + ")";
        return false;
    }
    bool ok = writeAll(fd, data) && ::fsync(fd) == 0;
    std::string error = ok ? "" : errnoText();
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errnoText();
    }
    if (!ok) {
        why = "cannot write " + tmp + " (" + error + ")";
        ::unlink(tmp.c_str());
        return false;
    }
    if (::rename(tmp.c_str(), path.c_str()) != 0) {
        why = "cannot replace " + path + " with " + tmp + " (" + errnoText() + ")";
        ::unlink(tmp.c_str());
        return false;
    }
    // The rename itself is only durable once the folder's entry is on disk.
    int dir = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

}  // namespace

SettingsStore& SettingsStore::instance() {
    static SettingsStore store;
    return store;
}

void SettingsStore::open(const std::string& path) { instance().openFile(path); }

void SettingsStore::resetInMemory() {
    values_.clear();
    kept_.clear();
    path_.clear();
    cannotSave_ = false;
    unwritten_ = false;
}

std::string SettingsStore::backupPath(const std::string& path) { return path + ".bak"; }

bool SettingsStore::readValues(const std::string& file, const std::string& bytes, std::string& problem) {
    auto doc = nlohmann::json::parse(bytes, nullptr, /*allow_exceptions=*/false);
    if (doc.is_discarded()) problem = "is not valid JSON";
    else if (!doc.is_object()) problem = "is not a JSON object";
    if (!problem.empty()) return false;
    for (auto it = doc.begin(); it != doc.end(); ++it) {
        if (auto v = valueFromJson(it.value())) {
            values_.emplace(it.key(), *v);
            continue;
        }
        // Kept as it stands, so a later save writes it back untouched; the game reads the default.
        kept_.emplace(it.key(), it.value().dump());
        logLine("settings: " + file + ": the value under \"" + it.key() + "\" (" + it.value().dump() +
                ") is not a number or a bool the game can use; it reads as the default and is kept in the file");
    }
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
    kept_.erase(key);
    values_[key] = value;
}

void SettingsStore::setFloatForKey(const std::string& key, float value) {
    if (!std::isfinite(value)) {
        logLine("settings: refused to store a non-finite number under \"" + key + "\"");
        return;
    }
    kept_.erase(key);
    values_[key] = value;
}

void SettingsStore::setBoolForKey(const std::string& key, bool value) {
    kept_.erase(key);
    values_[key] = value;
}

nlohmann::json SettingsStore::toJson() const {
    nlohmann::json doc = nlohmann::json::object();
    for (const auto& [key, value] : values_) {
        if (auto* i = std::get_if<int>(&value)) doc[key] = *i;
        else if (auto* b = std::get_if<bool>(&value)) doc[key] = *b;
        else doc[key] = floatForJson(std::get<float>(value));
    }
    for (const auto& [key, raw] : kept_) doc[key] = nlohmann::json::parse(raw);
    return doc;
}

namespace {
SettingsStore::WrittenHook writtenHook = nullptr;
}  // namespace

void SettingsStore::setWrittenHook(WrittenHook hook) { writtenHook = hook; }

bool SettingsStore::flush() {
    if (cannotSave_) return false;  // asked to keep progress in a file it could not read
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

bool SettingsStore::writeFile() {
    const std::string data = toJson().dump(1) + "\n";
    std::string why;
    if (!writeAtomically(path_, data, why)) {
        logLine("settings: " + why + "; progress not saved");
        return false;
    }
    unwritten_ = false;
    if (writtenHook) writtenHook(path_, data);
    // The same bytes once more beside it: the copy that is read back if the file is ever damaged.
    if (!writeAtomically(backupPath(path_), data, why)) logLine("settings: " + why + "; the backup copy is older");
    else if (writtenHook) writtenHook(backupPath(path_), data);
    return true;
}

}  // namespace hd
