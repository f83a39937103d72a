#include "host/web/WebHost.h"

#include "host/web/WebStorage.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "app/GameApplication.h"
#include "app/GameSound.h"
#include "common/EntropySeed.h"
#include "common/GameState.h"
#include "common/Replay.h"
#include "common/ReplayTaps.h"
#include "app/Global.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/PageBackendChoice.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/FileUtils.h"
#include "engine/render/Renderer.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "survival/SurviveScene.h"

using hd::Director;
using hd::Vec2;

namespace {

constexpr const char* kCanvas = "#canvas";
EM_JS(void, hd_page_game_ended, (), {
    if (Module.onGameEnded) Module.onGameEnded();
});

// The drawing buffer chosen, for the page's tests and figures.
EM_JS(void, hd_page_resolution, (int width, int height, int lowered), {
    var last = Module.hdResolution;
    Module.hdResolution = { width: width, height: height, lowered: !!lowered, changes: last ? last.changes + 1 : 0 };
});

EM_JS(void, hd_page_first_frame, (), {
    Module.firstFrameMs = performance.now();
    if (Module.onFirstFrame) Module.onFirstFrame();
});

template <class T>
T* layerOf(hd::Scene* scene) {
    if (!scene) return nullptr;
    for (hd::Node* n : scene->getChildren())
        if (auto* t = dynamic_cast<T*>(n)) return t;
    return nullptr;
}

// A screen where nothing moves at the player's pace: the menus, the pause menu, a level's result
// and a run's end once they show. A fade between screens is not one.
bool quietScreen() {
    Director& d = Director::instance();
    if (d.inTransition() || d.hasPendingSceneChange()) return false;
    hd::Scene* s = d.runningScene();
    if (GameScene* g = layerOf<GameScene>(s)) return g->state() == GameScene::kEnded && g->level() && g->level()->resultShown();
    if (SurviveScene* r = layerOf<SurviveScene>(s)) return r->state() == SurviveScene::kOver && r->resultPanel();
    return true;
}

}  // namespace

WebHost::WebHost(WebOptions options) : options_(options) {}

WebHost::~WebHost() {
    runs_.stopRecording();  // it holds a layer of the scenes about to go
    Director& d = Director::instance();
    d.reset();
    d.setBackend(nullptr);
    hd::TextureCache::instance().forgetBackend(backend_.get());
    backend_.reset();
    app_.reset();
    GameSound::purge();
    Global::purge();
    hd::AudioEngine::setCurrent(nullptr);
    audio_.reset();
    WebStorage::detach();
    hd::ReleasePool::instance().drain();
}

bool WebHost::start() {
    hd::PageRenderer wanted = hd::PageRenderer::Auto;
    if (!hd::parsePageRenderer(options_.renderer, wanted)) hd::logLine("web: unknown renderer " + options_.renderer + " (webgl or canvas); choosing");
    backend_ = hd::createPageBackend(kCanvas, wanted);
    if (!backend_) return false;
    backend_->setWholeFrames(options_.wholeFrames);
    Director& d = Director::instance();
    hd::FileUtils::setResourceRoot("/Resources");
    PictureArrivals::readCatalogue();
    hd::TextureCache::instance().attachBackend(backend_.get());
    d.setBackend(backend_.get());
    canvasResized();

    audio_ = std::make_unique<hd::WebAudio>(hd::FileUtils::resourceRoot());
    hd::AudioEngine::setCurrent(audio_.get());
    const bool watching = !options_.watch.empty();
    if (watching) {
        // A shared run plays on a store of its own, as a replay does: the player's progress is
        // neither read nor written, and nothing of it reaches localStorage.
        std::error_code ec;
        std::filesystem::create_directories("/tmp/hopdash-watch", ec);
        GameApplication::openStore("/tmp/hopdash-watch/settings.json");
    } else {
        WebStorage::attach(kSettingsPath);
        GameApplication::openStore(kSettingsPath);
    }

    // A watched run waits on the home menu for its files (watchRun), so none is missing when
    // its scene is built.
    if (watching) runs_.startWatching(options_.watch);
    hd::Random::seed(options_.seed ? *options_.seed : entropySeed());  // as the desktop: each visit differs
    GameApplication::startOn(watching ? 0 : options_.level, watching ? false : options_.survival);
    app_ = std::make_unique<GameApplication>();
    if (!app_->run()) {
        hd::logLine("web: the game could not start");
        return false;
    }
    if (!watching) runs_.startRecording();
    return true;
}

void WebHost::watchRun() {
    if (!runs_.watching() || runs_.watchStarted()) return;
    // As a replay plays: its seed, and the run's scene in place of the first screen at once.
    const Replay& r = runs_.watched();
    Director& d = Director::instance();
    hd::Random::seed(r.seed);
    d.replaceScene(r.survival ? SurviveScene::scene() : GameScene::sceneWithLevel(r.level));
    d.applyPendingSceneChange();
    runs_.watchFromHere();
}

void WebHost::restartFresh(uint64_t seed) {
    runs_.stopRecording();  // the fresh game's runs are not the player's
    Director& d = Director::instance();
    d.reset();
    hd::clearProblemAssets();
    pacer_.restart();
    hd::Random::seed(seed);
    // A store of its own, as the simulator gives every run: the player's progress is not touched.
    static int runs = 0;
    std::string folder = "/tmp/hopdash-run-" + std::to_string(++runs);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    GameApplication::openStore(folder + "/settings.json");
    GameSound::purge();
    Global::purge();
    audio_->reset();
    app_.reset();
    GameApplication::setFirstScene(nullptr);
    app_ = std::make_unique<GameApplication>();
    app_->run();
}

nlohmann::json WebHost::state() {
    nlohmann::json j = gameState();
    j["music"] = {{"track", audio_->musicTrack()},
                  {"playing", audio_->isBackgroundMusicPlaying()},
                  {"paused", audio_->musicPaused()}};
    j["effects"] = audio_->takeEffects();
    return j;
}

// The simulator's replay run: a fresh game on the replay's seed, the level (or the run) put in
// place of the first screen at once, a Space tap before each listed frame's step.
nlohmann::json WebHost::playReplay(const Replay& replay, bool drawEachStep) {
    restartFresh(replay.seed);
    Director& d = Director::instance();
    d.replaceScene(replay.survival ? SurviveScene::scene() : GameScene::sceneWithLevel(replay.level));
    d.applyPendingSceneChange();
    audio_->keepEveryEffect(true);  // the simulator's line lists every effect of the run
    playReplayFrames(
        replay, 0, replay.frames,
        [&] {
            d.touchBegan(GameApplication::kJumpTapPoint);
            d.touchEnded(GameApplication::kJumpTapPoint);
        },
        [&](int) {
            stepOnce();
            if (drawEachStep) draw(1.f);
            return !d.isEnded();
        });
    nlohmann::json end = state();
    audio_->keepEveryEffect(false);
    return end;
}

// ---- the loop ----

void WebHost::stepOnce() {
    runs_.beforeStep();
    Director::instance().step(FramePacer::kDirectorStep);
    runs_.afterStep();
}

uint64_t WebHost::stepFrames(int n) {
    Director& d = Director::instance();
    for (int i = 0; i < n && !d.isEnded(); ++i) stepOnce();
    return d.frameCount();
}

bool WebHost::frame(double nowMs) {
    const double started = emscripten_get_now();
    const double sinceLast = lastFrameStart_ < 0 ? -1 : started - lastFrameStart_;
    lastFrameStart_ = started;
    Director& d = Director::instance();
    // The Back key ends the game between frames, so the page is told here as well as below.
    if (d.isEnded()) {
        hd_page_game_ended();
        return false;
    }
    // A quiet screen is drawn on every other display frame: its slow movement looks the same at
    // 30 frames a second, and the browser composites half as many. The steps owed meanwhile run
    // before the next frame drawn, as after any longer frame.
    if (!clockHeld_ && !inBackground_ && quietScreen()) {
        if (++quietTurn_ % 2) return true;
    } else {
        quietTurn_ = 0;
    }
    if (!d.isAnimating() || clockHeld_) {
        pacer_.restart();  // in the background the time away is not owed
    } else {
        // A screen whose pictures have not come yet waits for them; the time meanwhile is not owed.
        if (arrivals_.waiting()) {
            pacer_.restart();
        } else {
            int due = pacer_.stepsFor(nowMs / 1000.0);
            for (int i = 0; i < due && !d.isEnded() && !hd::TextureCache::instance().hasPending(); ++i) stepOnce();
        }
    }
    if (d.isEnded()) {
        hd_page_game_ended();
        return false;
    }
    // A held clock shows the steps taken by hand as they are.
    float blend = clockHeld_ ? 1.f : pacer_.stepBlend();
    if (!draw(blend)) return true;
    // Test code stepping by hand, a paused game and a new screen reading its pictures are no
    // measure of the frames' room.
    const void* shown = d.runningScene();
    if (clockHeld_ || inBackground_ || shown != budgetScene_) {
        budget_.restart();
        budgetScene_ = shown;
    } else if (options_.resolution == CanvasResolution::Art &&
               budget_.frame(sinceLast, emscripten_get_now() - started)) {
        canvasResized();
    }
    std::optional<Vec2> hero = heroDrawnAt(blend);
    heroDrawn_ = hero ? *hero : Vec2(NAN, NAN);
    if (!firstFrameShown_) {
        firstFrameShown_ = true;
        hd_page_first_frame();
    }
    return true;
}

bool WebHost::framesShowThemselves() const { return backend_ && backend_->showsFramesByItself(); }

bool WebHost::draw(float blend) {
    Director& d = Director::instance();
    if (!d.isAnimating() || backend_->contextLost()) return false;
    if (backend_->consumeDeviceLost()) surfaceRecreated();
    if (arrivals_.waiting()) return false;  // the last picture drawn stays, no holes
    d.render(blend);
    const hd::Renderer::Stats& s = d.renderer()->stats();
    if (!s.partial) ++paintCounts_.whole;
    else if (s.rects == 0) ++paintCounts_.unchanged;
    else ++paintCounts_.partial;
    paintCounts_.damagedPixels += s.damagedPixels;
    return true;
}

void WebHost::saveNextFrame(const std::string& path) { backend_->saveNextFrame(path); }

// The context came back without any of its textures: the same steps as a phone's re-created
// surface. The scene goes on as it was.
void WebHost::surfaceRecreated() {
    Director& d = Director::instance();
    hd::TextureCache::instance().reloadAll();
    d.postNotification("event_come_to_foreground");
    d.setBackend(d.backend());
}

// ---- page events ----

void WebHost::canvasResized() {
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size(kCanvas, &cssW, &cssH);
    if (cssW <= 0 || cssH <= 0) return;
    const CanvasBuffer buffer = chooseCanvasBuffer(cssW, cssH, emscripten_get_device_pixel_ratio(), options_.resolution,
                                                   budget_.lowered());
    int oldW = 0, oldH = 0;
    emscripten_get_canvas_element_size(kCanvas, &oldW, &oldH);
    // Setting a canvas's size clears it, even to the size it has: only when it changes.
    if (oldW != buffer.width || oldH != buffer.height) emscripten_set_canvas_element_size(kCanvas, buffer.width, buffer.height);
    Director::instance().setFrameSize(hd::Size(static_cast<float>(cssW), static_cast<float>(cssH)));
    // The density is the renderer's, known before any picture is read: the home menu's are read
    // once, at the density drawn, not at 1x first.
    hd::TextureCache::instance().setContentScale(buffer.density);
    hd_page_resolution(buffer.width, buffer.height, budget_.lowered() ? 1 : 0);
}

// While a shared run is watched its taps alone play it: the player's touches and keys wait
// until it has ended.
void WebHost::pointerDown(hd::TouchId id, Vec2 css) {
    if (inBackground_ || runs_.watchHoldsInput()) return;
    Director::instance().touchBegan(id, Director::instance().surfaceToDesign(css));
    runs_.touchBegan();
}

void WebHost::pointerMove(hd::TouchId id, Vec2 css) {
    if (runs_.watchHoldsInput()) return;
    Director::instance().touchMoved(id, Director::instance().surfaceToDesign(css));
}

void WebHost::pointerUp(hd::TouchId id, Vec2 css) {
    if (runs_.watchHoldsInput()) return;
    Director::instance().touchEnded(id, Director::instance().surfaceToDesign(css));
}

void WebHost::pointerCancel(hd::TouchId id) { Director::instance().touchCancelled(id); }

bool WebHost::ended() const { return Director::instance().isEnded(); }

void WebHost::keyTap() {
    if (Director::instance().touches().isTouching() || inBackground_ || runs_.watchHoldsInput()) return;
    if (!GameApplication::jumpKeyJumps()) return;
    Director::instance().touchBegan(GameApplication::kJumpTapPoint);
    runs_.touchBegan();
    Director::instance().touchEnded(GameApplication::kJumpTapPoint);
}

void WebHost::pauseKey() {
    if (!inBackground_ && !runs_.watchHoldsInput()) GameApplication::pauseKey();
}

void WebHost::backKey() {
    if (!inBackground_ && !runs_.watchHoldsInput()) Director::instance().backKey();
}

void WebHost::setHidden(bool hidden) {
    if (hidden == inBackground_ || !app_) return;
    inBackground_ = hidden;
    if (hidden) {
        // A touch held while leaving would never see its release.
        Director::instance().touchCancelled();
        app_->applicationDidEnterBackground();
    } else {
        pacer_.restart();  // the time away is not owed
        app_->applicationWillEnterForeground();
    }
}
