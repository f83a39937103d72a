/*
 * Finds, reads and writes what is kept around the settings file. settingsPathFor gives the path to
 * start from, and the kept runs and link-base.txt are looked for beside that file. An empty path
 * means there is no folder; listKeptRuns, defaultLinkBase and rememberLinkBase test for it before
 * they build a path from it.
 */
#include "host/desktop/PlayerFolder.h"

#include <SDL.h>

#include <filesystem>
#include <fstream>
#include <iostream>

#include "common/KeptRuns.h"
#include "common/ReplayLink.h"
#include "engine/base/AtomicFile.h"
#include "engine/base/Log.h"

std::string defaultSettingsPath() {
    char* dir = SDL_GetPrefPath("hopdash", "hopdash");
    if (!dir) {
        hd::logLine(std::string("desktop: no folder for the settings (") + SDL_GetError() +
                    "); progress is kept in memory only");
        return {};
    }
    // SDL's folder ends with a separator, so the name is simply added. The copy is made before
    // SDL_free gives the buffer back.
    std::string path = std::string(dir) + "settings.json";
    SDL_free(dir);
    return path;
}

std::string settingsPathFor(const std::string& given) { return given.empty() ? defaultSettingsPath() : given; }

std::optional<Replay> findReplay(const std::string& what, const std::string& givenSettings, std::string& error) {
    if (replaylink::looksLikeLink(what)) return replaylink::decode(what, error);
    std::error_code ec;
    // A slash or .replay marks a file even when none exists, so the player hears from Replay::load
    // about that file and not about an unknown run. The error_code keeps exists from throwing.
    if (std::filesystem::exists(what, ec) || what.find('/') != std::string::npos || what.ends_with(".replay"))
        return Replay::load(what, error);
    if (const std::string settingsFile = settingsPathFor(givenSettings); !settingsFile.empty()) {
        KeptRuns kept(KeptRuns::folderBeside(settingsFile), hd::logLine);
        if (const KeptRuns::Run* run = kept.find(what)) return run->replay;
    }
    error = "no replay file, link or kept run named \"" + what + "\" (./hopdash replay --list shows the kept runs)";
    return std::nullopt;
}

int listKeptRuns(const std::string& settingsFile) {
    if (settingsFile.empty()) return 1;
    KeptRuns kept(KeptRuns::folderBeside(settingsFile), hd::logLine);
    if (kept.runs().empty()) {
        std::cout << "no runs kept yet in " << KeptRuns::printable(kept.folder()) << "\n";
        return 0;
    }
    for (const KeptRuns::Run& run : kept.runs()) std::cout << KeptRuns::describe(run) << "\n";
    return 0;
}

std::string linkBaseFile(const std::string& settingsFile) {
    std::filesystem::path p(settingsFile);
    // A bare settings.json has no parent, so the result is link-base.txt in the working folder.
    return (p.has_parent_path() ? p.parent_path() / "link-base.txt" : std::filesystem::path("link-base.txt")).string();
}

std::string defaultLinkBase(const std::string& settingsFile) {
    if (settingsFile.empty()) return kLocalPage;
    const std::string file = linkBaseFile(settingsFile);
    std::ifstream in(file);
    std::string base;
    // Only the first line counts; getline drops its line end.
    if (!in || !std::getline(in, base)) return kLocalPage;
    std::string error;
    if (!replaylink::checkBase(base, error)) {
        hd::logLine("desktop: " + file + ": " + error + "; links open " + kLocalPage);
        return kLocalPage;
    }
    return base;
}

bool rememberLinkBase(const std::string& settingsFile, const std::string& base, std::string& error) {
    // Checked before anything touches the disk, so a bad address leaves the kept one in place.
    if (!replaylink::checkBase(base, error)) return false;
    if (settingsFile.empty()) {
        error = "there is no folder for the player's settings to keep it in";
        return false;
    }
    const std::string file = linkBaseFile(settingsFile);
    std::error_code ec;
    // ec only keeps this from throwing; the write below decides the result.
    std::filesystem::create_directories(std::filesystem::path(file).parent_path(), ec);
    // The settings' own writer: a cut write never leaves half an address, and nothing at the
    // temporary's name (a link, another copy's file) is written through.
    return hd::replaceFileAtomically(file, base + "\n", error);
}
