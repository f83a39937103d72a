#include "host/web/WebStorage.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <set>
#include <type_traits>
#include <variant>

#include "engine/platform/SettingsStore.h"

namespace {

constexpr const char* kStorageKeyPrefix = "hopdash:";
std::string g_settingsPath;
// Keys this tab set whose values localStorage refused to keep. Until a write keeps them they
// count as set here at each merge, so the stored copy (older, or another tab's) merges in
// without undoing them.
std::set<std::string> g_unkept;
// The keys of the write under way, noted as the store merges before it writes.
std::set<std::string> g_writing;
// Per kind of key (the player's progress, kept runs): refused since its last write that went
// through. A refusal is said once, not at every save.
bool g_refused[2] = {false, false};

// localStorage is synchronous: once setItem returns, a closed tab keeps what was written. False
// when it throws (QuotaExceededError when full, SecurityError when blocked), the error kept for
// hd_page_storage_refused.
EM_JS(int, hd_page_set_item, (const char* key, const char* text), {
    try {
        if (text) localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        else localStorage.removeItem(UTF8ToString(key));
        return 1;
    } catch (e) {
        Module.hdStorageError = e;
        return 0;
    }
});

// The first refusal of a kind of key, and the first after it went through again.
EM_JS(void, hd_page_storage_refused, (int progress, const char* what), {
    var e = Module.hdStorageError;
    console.warn("hopdash: cannot keep " + UTF8ToString(what) + " in localStorage: " + e);
    if (!progress) return;
    Module.storageRefused = (e && e.name) || String(e);
    if (Module.onStorageRefused) Module.onStorageRefused(Module.storageRefused);
});
EM_JS(void, hd_page_storage_kept_again, (int progress, const char* what), {
    console.info("hopdash: " + UTF8ToString(what) + " kept in localStorage again");
    if (!progress) return;
    delete Module.storageRefused;
    if (Module.onStorageKept) Module.onStorageKept();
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
    const bool kept = WebStorage::storeItem(storageKey(path), bytes.c_str(), WebStorage::Kind::Progress);
    if (path != g_settingsPath) return;  // the backup copy holds the same bytes
    if (kept) {
        g_unkept.clear();
    } else {
        g_unkept.insert(g_writing.begin(), g_writing.end());
    }
}

// What the store holds for each key localStorage refused, set again: the store counts it as
// set here, so the merge that follows keeps it over the stored copy.
void markUnkeptAsChanged(hd::SettingsStore& store) {
    if (g_unkept.empty()) return;
    const hd::SettingsStore::Values values = store.allValues();
    for (const std::string& key : g_unkept) {
        auto it = values.find(key);
        if (it == values.end()) continue;
        std::visit(
            [&](auto v) {
                using T = decltype(v);
                if constexpr (std::is_same_v<T, int>) store.setIntegerForKey(key, v);
                else if constexpr (std::is_same_v<T, float>) store.setFloatForKey(key, v);
                else store.setBoolForKey(key, v);
            },
            it->second);
    }
}

// The stored copies over the files, when there are any, before the store merges them. After a
// refusal too: another tab may have stored since, and what this tab could not store stays its
// own through the merge (markUnkeptAsChanged).
void refreshFromLocalStorage(const std::string& path) {
    if (!isPlayersFile(path)) return;
    hd::SettingsStore& store = hd::SettingsStore::instance();
    if (store.path() == g_settingsPath) {
        markUnkeptAsChanged(store);
        g_writing = store.changedKeys();
    }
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
    g_unkept.clear();
    g_writing.clear();
}

bool storeItem(const std::string& key, const char* text, Kind kind) {
    const int k = static_cast<int>(kind);
    const char* what = kind == Kind::Progress ? "progress" : "kept runs";
    if (!hd_page_set_item(key.c_str(), text)) {
        if (!g_refused[k]) hd_page_storage_refused(kind == Kind::Progress, what);
        g_refused[k] = true;
        return false;
    }
    // A removal goes through even in a full storage: only a write says there is room again.
    if (text && g_refused[k]) {
        g_refused[k] = false;
        hd_page_storage_kept_again(kind == Kind::Progress, what);
    }
    return true;
}

void storageChanged() {
    hd::SettingsStore& store = hd::SettingsStore::instance();
    if (isPlayersFile(store.path())) store.mergeStored();
}

}  // namespace WebStorage

extern "C" EMSCRIPTEN_KEEPALIVE void hd_web_storage_changed() { WebStorage::storageChanged(); }
