#include "host/web/WebHost.h"

#include "app/GameKeys.h"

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
#include "common/GameSession.h"
#include "common/GameState.h"
#include "common/Replay.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/backend/web/PageBackendChoice.h"
#include "engine/base/Log.h"
#include "engine/platform/Haptics.h"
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

// A link's level that the player's store has not opened: the page says why the level list shows.
EM_JS(void, hd_page_level_locked, (int level), {
    if (Module.onLevelLocked) Module.onLevelLocked(level);
});

// The phone's motor, where the browser has one (navigator.vibrate is missing on some): no motor
// is no pulse, never an error. Module.vibrations counts the pulses asked for.
EM_JS(void, hd_page_vibrate, (int ms), {
    Module.vibrations = (Module.vibrations || 0) + 1;
    /* Before any touch or key the browser refuses it with a console error: not asked then. */
    var touched = !navigator.userActivation || navigator.userActivation.hasBeenActive;
    try {
        if (navigator.vibrate && touched) navigator.vibrate(ms);
    } catch (e) {}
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

// A watched run's blows are the friend's, not the player's: the phone stays still for them.
void WebHost::PageHaptics::vibrate(int milliseconds) {
    if (!runs_.watchHoldsInput()) hd_page_vibrate(milliseconds);
}

WebHost::WebHost(WebOptions options) : options_(options) {}

WebHost::~WebHost() {
    runs_.stopRecording();  // it holds a layer of the scenes about to go
    session_.reset();
    Director::instance().setBackend(nullptr);
    if (backend_) hd::TextureCache::instance().forgetBackend(backend_.get());
    backend_.reset();
    hd::Haptics::setCurrent(nullptr);
    audio_.reset();
    WebStorage::detach();
}

bool WebHost::start() {
    hd::PageRenderer wanted = hd::PageRenderer::Auto;
    if (!hd::parsePageRenderer(options_.renderer, wanted)) hd::logLine("web: unknown renderer " + options_.renderer + " (webgl or canvas); choosing");
    backend_ = hd::createPageBackend(kCanvas, wanted);
    if (!backend_) return false;
    backend_->setWholeFrames(options_.wholeFrames);
    hd::FileUtils::setResourceRoot("/Resources");
    PictureArrivals::readCatalogue();
    Director::instance().setBackend(backend_.get());
    canvasResized();  // the density drawn, before the first screen reads its pictures
    audio_ = std::make_unique<hd::WebAudio>(hd::FileUtils::resourceRoot());

    hd::Haptics::setCurrent(&haptics_);
    SessionOptions session;
    session.audio = audio_.get();
    session.seed = options_.seed;  // none: as the desktop, each visit differs
    if (!options_.watch.empty()) {
        // A shared run plays on a store of its own, as a replay does: the player's progress is
        // neither read nor written, and nothing of it reaches localStorage. It waits on the home
        // menu for its files (watchRun), so none is missing when its scene is built.
        std::error_code ec;
        std::filesystem::create_directories("/tmp/hopdash-watch", ec);
        session.store = "/tmp/hopdash-watch/settings.json";
        runs_.startWatching(options_.watch);
    } else {
        WebStorage::attach(kSettingsPath);
        session.store = kSettingsPath;
        // The address may name any level; the player's progress says which may be played.
        session.level = options_.level;
        session.levelOnlyIfOpen = true;
        session.levelLocked = [](int level) { hd_page_level_locked(level); };
        session.survival = options_.survival;
        runs_.startRecording();
        session.keepRun = [this](const Replay& run) { runs_.kept(run); };
    }
    session_ = std::make_unique<GameSession>(std::move(session));
    if (!session_->started()) {
        hd::logLine("web: the game could not start");
        return false;
    }
    return true;
}

void WebHost::pageLeaving() {
    if (session_) session_->keepRunUnderWay();
}

void WebHost::watchRun() {
    if (!session_ || !runs_.watching() || runs_.watchStarted()) return;
    session_->watch(runs_.watched(), [this](uint64_t) { runs_.watchEnded(); });
    runs_.watchFromHere();
}

void WebHost::restartFresh(uint64_t seed) {
    runs_.stopRecording();  // the fresh game's runs are not the player's
    session_->stopRecording();
    session_.reset();
    audio_->reset();
    pacer_.restart();
    // A store of its own, as the simulator gives every run: the player's progress is not touched.
    static int runs = 0;
    std::string folder = "/tmp/hopdash-run-" + std::to_string(++runs);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    SessionOptions session;
    session.audio = audio_.get();
    session.store = folder + "/settings.json";
    session.seed = seed;
    session_ = std::make_unique<GameSession>(std::move(session));
}

nlohmann::json WebHost::state() { return session_->state(*audio_); }

// The simulator's replay run: a fresh game on the replay's seed, the level (or the run) put in
// place of the first screen at once, a Space tap before each listed frame's step.
nlohmann::json WebHost::playReplay(const Replay& replay, bool drawEachStep) {
    restartFresh(replay.seed);
    audio_->keepEveryEffect(true);  // the simulator's line lists every effect of the run
    session_->play(replay, [&](int) {
        runs_.afterStep();
        if (drawEachStep) draw(1.f);
        return true;
    });
    nlohmann::json end = state();
    audio_->keepEveryEffect(false);
    return end;
}

// ---- the loop ----

void WebHost::stepOnce() {
    session_->step();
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
    for (const PadReader::Input& pad : gamepads_.sample()) padInput(pad);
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
void WebHost::surfaceRecreated() { session_->surfaceRecreated(); }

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
    session_->touchBegan(id, Director::instance().surfaceToDesign(css));
}

void WebHost::pointerMove(hd::TouchId id, Vec2 css) {
    if (runs_.watchHoldsInput()) return;
    session_->touchMoved(id, Director::instance().surfaceToDesign(css));
}

void WebHost::pointerUp(hd::TouchId id, Vec2 css) {
    if (runs_.watchHoldsInput()) return;
    session_->touchEnded(id, Director::instance().surfaceToDesign(css));
}

void WebHost::pointerCancel(hd::TouchId id) { Director::instance().touchCancelled(id); }

bool WebHost::ended() const { return Director::instance().isEnded(); }

bool WebHost::takesInput() const {
    return !Director::instance().touches().isTouching() && !inBackground_ && !runs_.watchHoldsInput();
}

void WebHost::keyTap() {
    if (takesInput()) session_->jumpKey();
}

bool WebHost::keyDown(const std::string& code, bool shift, bool repeat) {
    // While a run is watched the game's keys do nothing, but they still do not scroll the page.
    if (!takesInput()) return GameKeys::known(code);
    GameKeys::Result r = GameKeys::down(code, shift, repeat);
    if (r == GameKeys::Result::Tap) keyTap();
    return r != GameKeys::Result::Ignored;
}

bool WebHost::keyUp(const std::string& code) {
    return !inBackground_ && !runs_.watchHoldsInput() && GameKeys::up(code) != GameKeys::Result::Ignored;
}

void WebHost::padInput(const PadReader::Input& pad) {
    if (!takesInput()) return;
    switch (pad.press) {
        case PadReader::Press::Tap:
            if (GameApplication::jumpKeyJumps()) keyTap();
            else GameApplication::menuKey(GameApplication::MenuKey::Press);
            break;
        case PadReader::Press::Back: Director::instance().backKey(); break;
        case PadReader::Press::Pause: GameApplication::pauseKey(); break;
        case PadReader::Press::Menu: GameApplication::menuKey(pad.key); break;
    }
}

bool WebHost::browserBack() {
    // A watched run holds the player's keys; Back leaves it as it would leave any page.
    if (runs_.watchHoldsInput() || GameApplication::backEndsGame()) return true;
    if (!inBackground_) GameApplication::pauseKey();
    return false;
}

void WebHost::setHidden(bool hidden) {
    if (hidden == inBackground_ || !session_) return;
    inBackground_ = hidden;
    if (hidden) {
        // A touch held while leaving would never see its release.
        Director::instance().touchCancelled();
        // The run waits on its pause menu for the player's return, however short the absence;
        // a watched run only stops, as its taps must land on the frames they were made on.
        if (!runs_.watchHoldsInput()) GameApplication::pauseRunUnderWay();
        session_->app().applicationDidEnterBackground();
    } else {
        pacer_.restart();  // the time away is not owed
        session_->app().applicationWillEnterForeground();
    }
}
