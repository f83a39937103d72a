#include "host/web/WebRuns.h"

#include <emscripten.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include <nlohmann/json.hpp>

#include "app/GameApplication.h"
#include "common/GameState.h"
#include "common/KeptRuns.h"
#include "common/ReplayLink.h"
#include "common/RunRecorder.h"
#include "engine/base/Log.h"
#include "engine/scene/Director.h"
#include "host/web/WebHost.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "survival/SurviveScene.h"

using hd::Director;

namespace {

constexpr const char* kStoragePrefix = "hopdash-runs:";

// Every stored run as {file: text}; the caller frees it.
EM_JS(char*, hd_page_stored_runs, (const char* prefix), {
    var out = {};
    var p = UTF8ToString(prefix);
    try {
        for (var i = 0; i < localStorage.length; ++i) {
            var k = localStorage.key(i);
            if (k && k.indexOf(p) === 0) out[k.slice(p.length)] = localStorage.getItem(k);
        }
    } catch (e) {}
    var text = JSON.stringify(out);
    var size = lengthBytesUTF8(text) + 1;
    var mem = _malloc(size);
    stringToUTF8(text, mem, size);
    return mem;
});

EM_JS(void, hd_page_store_run, (const char* key, const char* text), {
    try {
        if (text) localStorage.setItem(UTF8ToString(key), UTF8ToString(text));
        else localStorage.removeItem(UTF8ToString(key));
    } catch (e) {
        console.warn("hopdash: cannot keep a run in localStorage: " + e);
    }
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

void tellPage(void (*call)(const char*), const nlohmann::json& j) { call(j.dump().c_str()); }

hd::Layer* shownRun() {
    if (GameScene* g = currentGameScene()) return g;
    return currentSurviveScene();
}

// What the watched run came to, from the game itself (a link's own claims are not trusted).
nlohmann::json outcome() {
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
    if (char* stored = hd_page_stored_runs(kStoragePrefix)) {
        auto files = nlohmann::json::parse(stored, nullptr, false);
        std::free(stored);
        if (files.is_object())
            for (auto& [file, text] : files.items()) {
                // Only plain names of this folder: a key is no path to write anywhere else.
                if (!text.is_string() || file.empty() || file.find('/') != std::string::npos || file[0] == '.') continue;
                std::ofstream(std::filesystem::path(kFolder) / file, std::ios::binary | std::ios::trunc)
                    << text.get<std::string>();
            }
    }
    KeptRuns::Mirror mirror{
        [](const std::string& file, const std::string& text) {
            hd_page_store_run((kStoragePrefix + file).c_str(), text.c_str());
        },
        [](const std::string& file) { hd_page_store_run((kStoragePrefix + file).c_str(), nullptr); },
    };
    keptRuns_ = std::make_unique<KeptRuns>(kFolder, hd::logLine, mirror);
    recorder_ = std::make_unique<RunRecorder>([this](const Replay& run) { kept(run); });
}

void WebRuns::keepRunUnderWay() {
    if (recorder_) recorder_->finish();
}

void WebRuns::stopRecording() {
    recorder_.reset();
    offeredFor_.reset();
}

void WebRuns::kept(const Replay& run) {
    keptRuns_->keep(run);
    nlohmann::json j = {{"summary", run.summary()}, {"replay", run.toText()}, {"link", ""}};
    if (run.end == Replay::End::Passed || run.end == Replay::End::Caught) {
        std::string error;
        if (auto payload = replaylink::encode(run, error)) {
            j["link"] = *payload;
            offeredFor_ = shownRun();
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
    watchStart_ = Director::instance().frameCount();
    nlohmann::json j = {{"what", watched_->what()}, {"frames", watched_->frames}};
    if (!watched_->survival) j["level"] = watched_->level;
    tellPage(hd_page_watch, {{"started", j}});
}

void WebRuns::beforeStep() {
    if (recorder_) recorder_->beforeStep();
    if (!watchStarted_ || watchEnded_) return;
    Director& d = Director::instance();
    const auto frame = static_cast<int>(d.frameCount() - watchStart_);
    const hd::Vec2 at = GameApplication::kJumpTapPoint;
    for (; watchNextTap_ < watched_->taps.size() && watched_->taps[watchNextTap_] == frame; ++watchNextTap_) {
        d.touchBegan(at);
        d.touchEnded(at);
    }
}

void WebRuns::afterStep() {
    if (recorder_) recorder_->afterStep();
    if (offeredFor_ && shownRun() != offeredFor_.get()) {
        offeredFor_.reset();
        hd_page_share_gone();
    }
    if (!watchStarted_ || watchEnded_) return;
    // At its result, as the watch of a kept run ends (a link may carry frames past it), or at
    // its last frame.
    if (watchEnd_.afterStep(shownRun()) ||
        Director::instance().frameCount() - watchStart_ >= static_cast<uint64_t>(watched_->frames)) {
        watchEnded_ = true;
        // With the state the run ended on: the game plays on behind the page's offer.
        tellPage(hd_page_watch, {{"ended", outcome()}, {"state", gameState()}});
    }
}

void WebRuns::touchBegan() {
    if (recorder_) recorder_->touchBegan();
}
