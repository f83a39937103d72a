// Replacing a whole file so that a kill, a full disk or a second copy of the game at any moment
// leaves either the old file or the new one, never a mix.
//
// The bytes go to a temporary file of our own beside the target: created new (O_EXCL, so a
// link, a FIFO or another writer's file at that name is never opened), with a name no other
// writer uses, synced, then renamed over the target, and the folder synced. Saved progress,
// its backup copy and any other file the game keeps (replays) share this one writer.
#pragma once

#include <string>

namespace hd {

// True when path now holds data. On failure, why says what went wrong ("cannot write PATH:
// reason") and the target is as it was; the temporary file is removed.
bool replaceFileAtomically(const std::string& path, const std::string& data, std::string& why);

// The same for a file a player or a script names (a screenshot): something there that is not a
// regular file (a FIFO, a device such as /dev/full, a directory) is refused, never replaced nor
// written through.
bool replaceRegularFile(const std::string& path, const std::string& data, std::string& why);

// Removes the temporary files that writers killed mid-write left beside path. Only safe while
// no other writer of path is at work, i.e. under its FileLock.
void removeStaleTemporaries(const std::string& path);

}  // namespace hd
