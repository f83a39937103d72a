// The persistent key-value store that keeps progress and the sound switches.
//
// Values are ints, floats or bools under string keys, kept in memory and written to one JSON
// file (an object of key -> number or bool) by flush(). Until a file is opened the store lives
// in memory only, which is what tests and a fresh simulator start with.
#pragma once

#include <map>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace hd {

class SettingsStore {
public:
    using Value = std::variant<int, float, bool>;
    using Values = std::map<std::string, Value>;

    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;

    // The process-wide store the game reads and writes.
    static SettingsStore& instance();
    // Points the process-wide store at a file and reads it (see openFile).
    static void open(const std::string& path);

    // Drops every value and reads path. A missing file is a fresh start. A file that cannot be
    // read or parsed, or holds anything but an object of ints, floats and bools, is renamed to
    // "<path>.corrupt" (".corrupt.1", ".corrupt.2", ... if taken) with one logged line, and the
    // store starts empty; the old bytes are never overwritten. If it cannot be moved aside the
    // store stays in memory only, so a flush cannot destroy it either.
    void openFile(const std::string& path);
    // Back to an empty in-memory store with no file (tests restart the game in one process).
    void resetInMemory();
    // The file flush() writes, or "" when in memory only.
    const std::string& path() const { return path_; }

    // Getters convert between the number types (a float asked as int truncates toward zero;
    // out of range gives the default), a bool reads as 0 or 1, and a number as a bool is
    // "non-zero". Absent keys give the default.
    int getIntegerForKey(const std::string& key, int defaultValue = 0) const;
    float getFloatForKey(const std::string& key, float defaultValue = 0.f) const;
    bool getBoolForKey(const std::string& key, bool defaultValue = false) const;

    void setIntegerForKey(const std::string& key, int value);
    // NaN and infinities have no JSON form; they are refused with a logged line and the key
    // keeps its old value, so one bad number can never make the whole file unreadable.
    void setFloatForKey(const std::string& key, float value);
    void setBoolForKey(const std::string& key, bool value);

    bool hasKey(const std::string& key) const { return values_.count(key) != 0; }

    // Writes every value to the file, atomically: "<path>.tmp" in the same folder is written and
    // synced, renamed over the file, and the folder synced, so a kill at any moment leaves either
    // the previous file or the new one. Returns false (and logs) when the write failed; true when
    // it succeeded or there is no file.
    bool flush();

    const Values& allValues() const { return values_; }
    // allValues() as one JSON object, the same form flush() writes.
    nlohmann::json toJson() const;

private:
    Values values_;
    std::string path_;
};

}  // namespace hd
