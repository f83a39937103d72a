// The persistent key-value store that keeps progress and the sound switches.
//
// Values are ints, floats or bools under string keys, kept in memory and written to one JSON
// file (an object of key -> number or bool) by flush(). Until a file is opened the store lives
// in memory only, which is what tests and a fresh simulator start with.
#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <variant>

#include <nlohmann/json_fwd.hpp>

namespace hd {

class SettingsStore {
public:
    using Value = std::variant<int, float, bool>;
    using Values = std::map<std::string, Value>;

    // When flush() reaches the disk.
    enum class FlushMode {
        EveryWrite,  // at once, every time: the player's store, so a kill loses no progress
        AtExit,      // flush() only notes the change; writeBack() writes the file once, at the
                     // end of a simulator or solver run, which never waits on the disk meanwhile
    };

    SettingsStore() = default;
    SettingsStore(const SettingsStore&) = delete;
    SettingsStore& operator=(const SettingsStore&) = delete;
    SettingsStore(SettingsStore&&) = default;
    SettingsStore& operator=(SettingsStore&&) = default;

    // The process-wide store the game reads and writes.
    static SettingsStore& instance();
    // Points the process-wide store at a file and reads it (see openFile).
    static void open(const std::string& path);

    // Drops every value and reads path; each case logs one line, except the fresh start.
    //  - Missing: a fresh start.
    //  - Cannot be read (no permission, a directory, a FIFO, a device, a link to nothing, more
    //    than kMostFileBytes): defaults in memory only; the file is never renamed or written.
    //  - An object of values: every int, float and bool is read. A value of another type (a
    //    string, null, an int past 32 bits...) reads as the default and is written back
    //    unchanged by every flush until the game sets that key; a value that cannot be kept
    //    (see StoreFileReader: too deep, not JSON on its own, past the room for foreign values)
    //    is dropped. Each kind of problem is logged once, in one shortened line.
    //  - Not an object at all, or cut short: renamed to "<path>.corrupt" (".corrupt.1", ... if taken),
    //    never overwritten, and the backup copy "<path>.bak" that every flush writes is read
    //    instead (defaults if it is missing or damaged too). If the file cannot be moved aside
    //    the store stays in memory only, so a flush cannot destroy it either.
    void openFile(const std::string& path);
    // Where flush() keeps the copy that is read back when the file is damaged.
    static std::string backupPath(const std::string& path);
    // A settings file longer than this is not ours (ours is a few kilobytes).
    static constexpr std::size_t kMostFileBytes = 1u << 20;
    // Back to an empty in-memory store with no file (tests restart the game in one process).
    // The flush mode stays as it was set.
    void resetInMemory();
    void setFlushMode(FlushMode mode) { mode_ = mode; }
    FlushMode flushMode() const { return mode_; }
    // True when flush() was asked for in AtExit mode and the file has not been written since.
    bool hasUnwrittenChanges() const { return unwritten_; }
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

    // Why the last write of the file did not happen, for the player to be told.
    enum class SaveProblem {
        None,          // the last write reached the disk (or none was tried)
        DiskFull,      // no space (or quota) left
        CannotWrite,   // the folder or the file cannot be written
        OtherCopy,     // another copy of the game holds the store and has stopped moving
        CannotRead,    // the file opened could not be read, so nothing is saved this run
        TooLarge,      // the values would not fit in a file the game reads back
    };
    struct SaveFailure {
        SaveProblem problem = SaveProblem::None;
        std::uint64_t failures = 0;  // every failed write so far: a new failure changes it
        std::string detail;          // the logged line's reason
    };
    // The last write's failure, cleared (problem None) by the next write that succeeds.
    const SaveFailure& lastSaveFailure() const { return failure_; }
    // A few words a player understands: "disk full".
    static const char* describe(SaveProblem problem);

    // Writes every value to the file, atomically (replaceFileAtomically: a temporary file of its
    // own, synced and renamed over the file), so a kill at any moment leaves either the previous
    // file or the new one; then the same bytes go to the backup copy the same way. Writers of
    // one file take turns (FileLock), and each first merges what the file holds now (StoreMerge:
    // a star never goes down, a level never relocks because of another copy of the game); the
    // merged values are this store's from then on. The file is written compactly, one key a
    // line, and never larger than kMostFileBytes, so what is written can always be read.
    // Writers wait for each other for as long as the one writing makes progress (see FileLock);
    // a writer whose lock is held by a copy that has stopped moving gives up.
    // Returns false (and logs) when the file could not be written, and false without a word when
    // the file opened could not be read, so this run saves nothing; true when it was written (a
    // failed backup only logs) or the store was never given a file. In AtExit mode it writes
    // nothing and returns true (false still when the file could not be read). A failed write is
    // owed (hasUnwrittenChanges()) until one succeeds: see retryFailedWrite.
    bool flush();
    // Writes the file as flush() does in EveryWrite mode, if a flush was put off since the last
    // write; true when there was nothing to write, false as flush() would be. Whoever sets
    // AtExit calls it before exiting.
    bool writeBack();
    // In EveryWrite mode, writes the file again if the last write failed: the game calls it
    // before it leaves a screen, goes to the background or exits. True when nothing was owed
    // or it is written now.
    bool retryFailedWrite();

    // Called after each file that flush() has written (the settings file, then its backup),
    // with its path and bytes: a host without a lasting file system copies them elsewhere.
    using WrittenHook = void (*)(const std::string& path, const std::string& bytes);
    static void setWrittenHook(WrittenHook hook);
    // Called before the file is read for a merge, with its path: a host that keeps the file
    // elsewhere puts the freshest copy there first.
    using RefreshHook = void (*)(const std::string& path);
    static void setRefreshHook(RefreshHook hook);

    // Takes in what another copy of the game has stored since (the merge flush() makes, without
    // writing): a browser tab hears that another one saved. False when there was nothing to read.
    bool mergeStored();
    // The keys set since the store last read or merged its file.
    const std::set<std::string>& changedKeys() const { return changed_; }

    const Values& allValues() const { return values_; }
    // allValues() and the values kept as they stood, as one JSON object: what flush() writes.
    nlohmann::json toJson() const;

private:
    // Reads an object of values into the store; false (with why) when bytes are not one.
    bool readValues(const std::string& file, const std::string& bytes, std::string& problem);
    // Merges the file (or, when it is damaged, its backup copy) into the store, quietly.
    void mergeFromDisk();
    // The text flush() writes.
    std::string fileText() const;
    // The atomic write of the file and its backup copy, whatever the mode.
    bool writeFile();
    // Notes a failed write: logged, owed, and reported through lastSaveFailure().
    bool failed(SaveProblem problem, const std::string& why);

    Values values_;
    // Values of types the game cannot use, by key, as the JSON text the file held.
    std::map<std::string, std::string> kept_;
    std::set<std::string> changed_;
    // The values as the file held them when last read, merged or written: where this copy's
    // own counts start from.
    Values lastRead_;
    std::string path_;
    bool cannotSave_ = false;  // the file opened could not be read, so nothing is saved
    FlushMode mode_ = FlushMode::EveryWrite;
    bool unwritten_ = false;
    SaveFailure failure_;
};

}  // namespace hd
