#include "host/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "engine/platform/SettingsStore.h"

namespace {

constexpr const char* kStorageKeyPrefix = "hopdash:";
std::string g_settingsPath;
// Set once localStorage refused a write: from then on this tab's own file is the truth, and
// reading the stale stored copy over it would undo this tab's saves.
bool g_storageRefused = false;

// localStorage is synchronous: once setItem returns, a closed tab keeps what was written. False
// when it throws (QuotaExceededError when full, SecurityError when blocked); the page is told
// the first time.
EM_JS(int, hd_page_store, (const char* key, const char* bytes), {
    try {
        localStorage.setItem(UTF8ToString(key), UTF8ToString(bytes));
        return 1;
    } catch (e) {
        console.warn("hopdash: cannot keep progress in localStorage: " + e);
        if (!Module.storageRefused) {
            Module.storageRefused = (e && e.name) || String(e);
            if (Module.onStorageRefused) Module.onStorageRefused(Module.storageRefused);
        }
        return 0;
    }
});

// The stored text of key, or null; the caller frees it.
EM_JS(char*, hd_page_load, (const char* key), {
    var text = null;
    try { text = localStorage.getItem(UTF8ToString(key)); } catch (e) {}
    if (text === null) return 0;
    var size = lengthBytesUTF8(text) + 1;
    var out = _malloc(size);
    stringToUTF8(text, out, size);
    return out;
});

// Another tab's save of one of our keys (a clear of the whole storage has no key).
EM_JS(void, hd_page_listen_storage, (), {
    window.addEventListener('storage', function (e) {
        if (e.key === null || e.key.indexOf('hopdash:') === 0) Module._hd_web_storage_changed();
    });
});

std::string storageKey(const std::string& path) {
    return kStorageKeyPrefix + std::filesystem::path(path).filename().string();
}

bool isPlayersFile(const std::string& path) {
    return !g_settingsPath.empty() &&
           (path == g_settingsPath || path == hd::SettingsStore::backupPath(g_settingsPath));
}

// Copies of the player's settings files only; a replay's throw-away store stays in memory.
void keepInLocalStorage(const std::string& path, const std::string& bytes) {
    if (!isPlayersFile(path)) return;
    if (!hd_page_store(storageKey(path).c_str(), bytes.c_str())) g_storageRefused = true;
}

// The stored copies over the files, when there are any.
void refreshFromLocalStorage(const std::string& path) {
    if (!isPlayersFile(path) || g_storageRefused) return;
    for (const std::string& file : {g_settingsPath, hd::SettingsStore::backupPath(g_settingsPath)}) {
        char* text = hd_page_load(storageKey(file).c_str());
        if (!text) continue;
        std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
        std::free(text);
    }
}

}  // namespace

namespace WebStorage {

void attach(const std::string& settingsPath) {
    g_settingsPath = settingsPath;
    std::error_code ec;
    std::filesystem::create_directories(std::filesystem::path(settingsPath).parent_path(), ec);
    refreshFromLocalStorage(settingsPath);
    hd::SettingsStore::setWrittenHook(&keepInLocalStorage);
    hd::SettingsStore::setRefreshHook(&refreshFromLocalStorage);
    static bool listening = false;
    if (!listening) {
        listening = true;
        hd_page_listen_storage();
    }
}

void detach() {
    hd::SettingsStore::setWrittenHook(nullptr);
    hd::SettingsStore::setRefreshHook(nullptr);
    g_settingsPath.clear();
}

void storageChanged() {
    hd::SettingsStore& store = hd::SettingsStore::instance();
    if (isPlayersFile(store.path())) store.mergeStored();
}

}  // namespace WebStorage

extern "C" EMSCRIPTEN_KEEPALIVE void hd_web_storage_changed() { WebStorage::storageChanged(); }
