// The player's settings file kept in the page's localStorage, shared by every tab of the game.
//
// The store writes its file in the page's memory file system; localStorage holds a copy under
// "hopdash:<file name>". Before each write (and when another tab saves, the `storage` event) the
// freshest copy is put back in the file, so the store's merge takes in what other tabs stored
// (the rule of StoreMerge: stars and unlocks only rise). When localStorage refuses a write (full
// or blocked) the page is told once, the game plays on, and this tab's file is its only copy.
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

}  // namespace WebStorage
