#include "host/web/WebRuns.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>

#include <nlohmann/json.hpp>

#include "common/GameState.h"
#include "common/KeptRuns.h"
#include "common/ReplayLink.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "host/web/WebHost.h"
#include "host/web/WebStorage.h"
#include "level/CoreLevel.h"
#include "stages/StageTable.h"
#include "level/GameScene.h"
#include "survival/SurviveScene.h"

using hd::Director;

namespace {

constexpr const char* kStoragePrefix = "hopdash-runs:";

// The stored runs, as {"runs": {file: text}, "skipped": n, "first": name}. Other pages of
// this site may keep thousands of keys of the prefix: every name is looked at, but only names
// this game gives its runs are read, at most `most` of them and none longer than `longest`
// characters; the rest are counted (and the first named) for one line, not one each.
EM_JS(char*, hd_page_stored_runs, (const char* prefix, int most, int longest), {
    var out = {runs: {}, skipped: 0, first: ""};
    var p = UTF8ToString(prefix);
    // As KeptRuns names them. A string, and no comma: EM_JS spaces out commas and takes a bare
    // dollar sign for part of a C++ name.
    var ours = new RegExp("^(level[0-9][0-9][0-9]?|survival)-(best|[1-9][0-9]*)[.]replay$");
    var taken = 0;
    // Named in a console line: printable and short, whatever the key holds.
    function skip(name) {
        if (!out.skipped++) out.first = name.slice(0, 80).replace(/[^ -~]/g, "?");
    }
    try {
        var count = localStorage.length;
        for (var i = 0; i < count; ++i) {
            var k = localStorage.key(i);
            if (k === null || k.indexOf(p) !== 0) continue;
            var file = k.slice(p.length);
            if (file.length > 40 || !ours.test(file) || taken >= most) { skip(file); continue; }
            var text = localStorage.getItem(k);
            if (text === null) continue;
            // Not a run of ours either: too long, or text that cannot go through UTF-8.
            if (text.length > longest || (text.isWellFormed && !text.isWellFormed())) { skip(file); continue; }
            out.runs[file] = text;
            ++taken;
        }
    } catch (e) {}
    var json = JSON.stringify(out);
    var size = lengthBytesUTF8(json) + 1;
    var mem = _malloc(size);
    stringToUTF8(json, mem, size);
    return mem;
});

EM_JS(void, hd_page_run_kept, (const char* json), {
    if (Module.onRunKept) Module.onRunKept(JSON.parse(UTF8ToString(json)));
});
EM_JS(void, hd_page_share_gone, (), {
    if (Module.onShareGone) Module.onShareGone();
});
EM_JS(void, hd_page_watch, (const char* json), {
    if (Module.onWatch) Module.onWatch(JSON.parse(UTF8ToString(json)));
});

// The dumped text lives only until call returns, so call must read it at once, as the page
// functions above do.
void tellPage(void (*call)(const char*), const nlohmann::json& j) { call(j.dump().c_str()); }

// What the watched run came to, from the game itself (a link's own claims are not trusted).
nlohmann::json outcome() {
    // Stays JSON null when no run is on show. Stars appear only once the level's result is shown.
    nlohmann::json j;
    if (GameScene* g = currentGameScene()) {
        CoreLevel* level = g->level();
        j = {{"level", g->levelNumber()}, {"ended", g->state() == GameScene::kEnded}};
        if (level && level->resultShown()) j["stars"] = level->starCount;
    } else if (SurviveScene* run = currentSurviveScene()) {
        j = {{"survival", true}, {"ended", run->state() == SurviveScene::kOver},
             {"distance", static_cast<int>(run->distance())}};
    }
    return j;
}

}  // namespace

WebRuns::WebRuns() = default;
WebRuns::~WebRuns() = default;

void WebRuns::startRecording() {
    std::error_code ec;
    std::filesystem::create_directories(kFolder, ec);
    // What the folder holds at most (the best and the last few of each level and of the
    // survival run), four times over: room for runs of other numbering, never a flood's worth.
    constexpr int kMostRead = 4 * (KeptRuns::kLastKept + 1) * (kLevelCount + 1);
    int skipped = 0;
    std::string firstSkipped;
    if (char* stored = hd_page_stored_runs(kStoragePrefix, kMostRead, static_cast<int>(KeptRuns::kMostFileBytes))) {
        auto found = nlohmann::json::parse(stored, nullptr, false);
        std::free(stored);
        if (found.is_object() && found["runs"].is_object()) {
            skipped = found.value("skipped", 0);
            firstSkipped = found.value("first", "");
            for (auto& [file, text] : found["runs"].items()) {
                // Only plain names of this folder: a key is no path to write anywhere else.
                if (!text.is_string() || file.empty() || file.find('/') != std::string::npos || file[0] == '.') continue;
                std::ofstream(std::filesystem::path(kFolder) / file, std::ios::binary | std::ios::trunc)
                    << text.get<std::string>();
            }
        }
    }
    KeptRuns::Mirror mirror{
        [](const std::string& file, const std::string& text) {
            WebStorage::storeItem(kStoragePrefix + file, text.c_str(), WebStorage::Kind::Runs);
        },
        [](const std::string& file) { WebStorage::storeItem(kStoragePrefix + file, nullptr, WebStorage::Kind::Runs); },
    };
    // The files skipped as the folder is read join the keys never read, in one line; what the
    // kept runs report later goes out as it comes.
    struct Skipped {
        bool reading = true;
        int count = 0;
        std::string first;
    };
    auto gathered = std::make_shared<Skipped>(Skipped{true, skipped, firstSkipped});
    auto report = [gathered](const std::string& line) {
        if (!gathered->reading) return hd::logLine(line);
        if (!gathered->count++) gathered->first = line;
    };
    keptRuns_ = std::make_unique<KeptRuns>(kFolder, report, mirror);
    gathered->reading = false;
    if (gathered->count == 1 && gathered->first.rfind("kept runs: ", 0) == 0) {
        hd::logLine(gathered->first);
    } else if (gathered->count > 0) {
        hd::logLine("kept runs: skipped " + std::to_string(gathered->count) + " keys of localStorage under " +
                    kStoragePrefix + " that hold no run of this game (the first: " +
                    nlohmann::json(gathered->first).dump() + ")");
    }
}

void WebRuns::stopRecording() { offeredFor_.reset(); }

void WebRuns::kept(const Replay& run) {
    if (!keptRuns_) return;
    keptRuns_->keep(run);
    nlohmann::json j = {{"summary", run.summary()}, {"replay", run.toText()}, {"link", ""}};
    if (run.end == Replay::End::Passed || run.end == Replay::End::Caught) {
        std::string error;
        if (auto payload = replaylink::encode(run, error)) {
            j["link"] = *payload;
            offeredFor_ = currentRunLayer();
        } else {
            j["linkError"] = error;
        }
    }
    tellPage(hd_page_run_kept, j);
}

bool WebRuns::startWatching(const std::string& link) {
    std::string error;
    watched_ = replaylink::decode(link, error);
    if (!watched_) {
        tellPage(hd_page_watch, {{"refused", error}});
        return false;
    }
    tellPage(hd_page_watch, {{"loading", watched_->what()}});
    return true;
}

void WebRuns::watchFromHere() {
    watchStarted_ = true;
    nlohmann::json j = {{"what", watched_->what()}, {"frames", watched_->frames}};
    if (!watched_->survival) j["level"] = watched_->level;
    tellPage(hd_page_watch, {{"started", j}});
}

void WebRuns::afterStep() {
    if (offeredFor_ && currentRunLayer() != offeredFor_.get()) {
        offeredFor_.reset();
        hd_page_share_gone();
    }
}

void WebRuns::watchEnded() {
    watchEnded_ = true;
    // With the state the run ended on: the game plays on behind the page's offer.
    tellPage(hd_page_watch, {{"ended", outcome()}, {"state", gameState()}});
}
