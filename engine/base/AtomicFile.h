// Replacing a whole file so that a kill, a full disk or a second copy of the game at any moment
// leaves either the old file or the new one, never a mix.
//
// The bytes go to a temporary file of our own beside the target, "<target>.tmp.<pid>.XXXXXX":
// created new (O_EXCL, so a link, a FIFO or another writer's file at that name is never
// opened), with a name no other writer uses, synced, then renamed over the target, and the
// folder synced. Saved progress,
// its backup copy and any other file the game keeps (replays) share this one writer.
#pragma once

#include <string>

namespace hd {

// True when path now holds data. On failure, why says what went wrong ("cannot write PATH:
// reason"), errno is the cause (ENOSPC for a full disk) and the target is as it was; the
// temporary file is removed.
bool replaceFileAtomically(const std::string& path, const std::string& data, std::string& why);

// The same for a file a player or a script names (a screenshot): something there that is not a
// regular file (a FIFO, a device such as /dev/full, a directory) is refused, never replaced nor
// written through.
bool replaceRegularFile(const std::string& path, const std::string& data, std::string& why);

// A temporary older than this is abandoned whoever wrote it: a write lasts seconds.
constexpr long kOldTemporarySeconds = 600;

// Removes the temporary files of path that are provably abandoned: the pid in the name is no
// live process, or the file is older than kOldTemporarySeconds (the only test for the older
// names that carry no pid). A live writer's file is left alone, so this is safe at any time.
void removeStaleTemporaries(const std::string& path);

// The same rule for every target in folder whose name ends with targetSuffix (".replay":
// the temporaries of every kept run). Reads the folder's names only, and the age of those
// that are temporaries.
void removeAbandonedTemporariesIn(const std::string& folder, const std::string& targetSuffix);

}  // namespace hd
