// The player's settings file kept in the page's localStorage, shared by every tab of the game.
//
// The store writes its file in the page's memory file system; localStorage holds a copy under
// "hopdash:<file name>". Before each write (and when another tab saves, the `storage` event) the
// freshest copy is put back in the file, so the store's merge takes in what other tabs stored
// (the rule of StoreMerge: stars and unlocks only rise). When localStorage refuses a write (full
// or blocked) the page is told once, the game plays on, and what this tab could not store stays
// its own through later merges until a write keeps it: a tab refused once still takes in what
// other tabs stored, and its next write that goes through keeps both.
#pragma once

#include <string>

namespace WebStorage {

// Puts the stored copies in place of the files under folderPath's settings file, then hooks
// the store's writes and refreshes. Call before the store opens settingsPath.
void attach(const std::string& settingsPath);
// Unhooks the store (the host is going away).
void detach();
// Another tab saved: the store takes in what it stored.
void storageChanged();

// What a key of localStorage holds, for refusals.
enum class Kind { Progress, Runs };
// localStorage.setItem(key, text), or removeItem when text is null; false when the storage
// refused it. The first refusal of a kind is said once (a console line; for progress, the
// page's notice), and again only after a write of that kind has gone through since.
bool storeItem(const std::string& key, const char* text, Kind kind);

}  // namespace WebStorage
