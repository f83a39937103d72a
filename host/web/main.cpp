// hopdash_web: the game in the page. The page passes its URL's query as arguments
// (?seed=N&level=N or ?survival), and calls the hd_web_* functions below from JavaScript.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstring>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "common/Replay.h"
#include "engine/backend/web/WebAudio.h"
#include "engine/base/Log.h"
#include "app/GameApplication.h"
#include "engine/platform/SettingsStore.h"
#include "engine/scene/Director.h"
#include "host/web/FrameClock.h"
#include "host/web/PageInput.h"
#include "host/web/WebHost.h"
#include "widgets/IdleMotion.h"

namespace {

WebHost* host = nullptr;  // lives as long as the page

EM_BOOL onKeyDown(int, const EmscriptenKeyboardEvent* e, void*) {
    // Once the game has ended the keys are the page's: Space presses the focused "Start again".
    if (host->ended()) return EM_FALSE;
    // The game's keys never scroll the page or step its history; the others stay the browser's.
    return host->keyDown(e->code, e->shiftKey, e->repeat) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onKeyUp(int, const EmscriptenKeyboardEvent* e, void*) {
    if (host->ended()) return EM_FALSE;
    return host->keyUp(e->code) ? EM_TRUE : EM_FALSE;
}

EM_BOOL onVisibility(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    host->setHidden(e->hidden);
    return EM_FALSE;
}

EM_BOOL onResize(int, const EmscriptenUiEvent*, void*) {
    host->canvasResized();
    return EM_FALSE;
}

void listen() {
    emscripten_set_keydown_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKeyDown);
    emscripten_set_keyup_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onKeyUp);
    listenToPagePointers();
    emscripten_set_visibilitychange_callback(nullptr, true, onVisibility);
    emscripten_set_resize_callback(EMSCRIPTEN_EVENT_TARGET_WINDOW, nullptr, true, onResize);
}

bool parseNumber(const std::string& text, long long& out) {
    char* end = nullptr;
    out = std::strtoll(text.c_str(), &end, 10);
    return !text.empty() && end && *end == '\0';
}

}  // namespace

int main(int argc, char** argv) {
    WebOptions options;
    for (int i = 1; i < argc; ++i) {
        std::string a = argv[i];
        long long n = 0;
        if (a == "--survival") {
            options.survival = true;
        } else if (a == "--renderer" && i + 1 < argc) {
            options.renderer = argv[++i];
        } else if (a == "--repaint" && i + 1 < argc) {
            std::string how = argv[++i];
            if (how == "whole") options.wholeFrames = true;
            else if (how != "changed") hd::logLine("web: unknown repaint " + how + " (whole or changed)");
        } else if (a == "--pacing" && i + 1 < argc) {
            std::string how = argv[++i];
            if (!parseFramePacing(how, options.pacing)) hd::logLine("web: unknown pacing " + how + " (auto or raf)");
        } else if (a == "--resolution" && i + 1 < argc) {
            std::string how = argv[++i];
            if (!parseCanvasResolution(how, options.resolution))
                hd::logLine("web: unknown resolution " + how + " (art or screen)");
        } else if (a == "--watch" && i + 1 < argc) {
            options.watch = argv[++i];
        } else if ((a == "--seed" || a == "--level") && i + 1 < argc && parseNumber(argv[i + 1], n) && n >= 0) {
            if (a == "--seed") options.seed = static_cast<uint64_t>(n);
            else if (n >= 1 && n <= 50) options.level = static_cast<int>(n);
            ++i;
        } else {
            hd::logLine("web: ignored argument " + a);
        }
    }
    // The browser's "reduce motion" calms what only decorates; it is read, never stored.
    idle::setSystemAsksLessMotion(
        EM_ASM_INT({ return typeof matchMedia === 'function' && matchMedia('(prefers-reduced-motion: reduce)').matches ? 1 : 0; }) != 0);
    host = new WebHost(options);
    if (!host->start()) {
        EM_ASM({ if (Module.onStartFailed) Module.onStartFailed(); });
        return 1;
    }
    listen();
    startFrameClock(options.pacing, host->framesShowThemselves());
    return 0;
}

// ---- what the page and its tests call ----

extern "C" {

// One display frame at page time ms, from the frame clock; 0 once the game has ended.
EMSCRIPTEN_KEEPALIVE int hd_web_frame(double ms) { return host->frame(ms) ? 1 : 0; }

// The page's pointers (PageInput): kind, the finger's identifier (the mouse's is -1) and CSS
// pixels from the canvas's top-left corner.
EMSCRIPTEN_KEEPALIVE void hd_web_pointer(int kind, double id, double x, double y) {
    hd::Vec2 p(static_cast<float>(x), static_cast<float>(y));
    auto touch = static_cast<hd::TouchId>(id);
    switch (kind) {
        case kPointerDown: host->pointerDown(touch, p); break;
        case kPointerMove: host->pointerMove(touch, p); break;
        case kPointerUp: host->pointerUp(touch, p); break;
        case kPointerCancel: host->pointerCancel(touch); break;
        default: break;
    }
}
EMSCRIPTEN_KEEPALIVE void hd_web_watch_run() {
    if (host) host->watchRun();
}
EMSCRIPTEN_KEEPALIVE void hd_web_page_leaving() {
    if (host) host->pageLeaving();
}
// The screen's safe-area insets in CSS px (the page reads them from CSS): corner buttons keep inside.
EMSCRIPTEN_KEEPALIVE void hd_web_safe_area(double left, double top, double right, double bottom) {
    hd::Director::instance().setSafeAreaInsets(static_cast<float>(left), static_cast<float>(top),
                                               static_cast<float>(right), static_cast<float>(bottom));
}
// The browser's Back (page.js, on a history step back): 1 when the page should leave.
EMSCRIPTEN_KEEPALIVE int hd_web_browser_back() { return !host || host->browserBack() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE int hd_web_ended() { return host && host->ended() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE void hd_web_shot(const char* path) { host->saveNextFrame(path); }
EMSCRIPTEN_KEEPALIVE void hd_web_hold_clock(int held) { host->holdClock(held != 0); }
EMSCRIPTEN_KEEPALIVE int hd_web_paused() { return host->paused() ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE double hd_web_step(int frames) { return static_cast<double>(host->stepFrames(frames)); }
// Where the hero was drawn in the last frame (design units; NaN when no level or run shows).
EMSCRIPTEN_KEEPALIVE double hd_web_hero_drawn_x() { return host->heroDrawn().x; }

// The simulator's `state` line. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* hd_web_state() {
    static std::string text;
    text = host->state().dump();
    return text.c_str();
}

// Plays a replay's text on a fresh game and returns its final `state` line, or {"error": ...}.
EMSCRIPTEN_KEEPALIVE const char* hd_web_replay(const char* replayText) {
    static std::string text;
    std::istringstream in(replayText ? replayText : "");
    std::string error;
    auto replay = Replay::parse(in, error);
    text = replay ? host->playReplay(*replay).dump() : nlohmann::json{{"error", error}}.dump();
    return text.c_str();
}

// The same, drawing each step on the page's canvas as live play does.
EMSCRIPTEN_KEEPALIVE const char* hd_web_replay_drawn(const char* replayText) {
    static std::string text;
    std::istringstream in(replayText ? replayText : "");
    std::string error;
    auto replay = Replay::parse(in, error);
    text = replay ? host->playReplay(*replay, true).dump() : nlohmann::json{{"error", error}}.dump();
    return text.c_str();
}

// How the frames so far were painted: {"whole", "partial", "unchanged", "damagedPixels"}.
EMSCRIPTEN_KEEPALIVE const char* hd_web_paint_counts() {
    static std::string text;
    const PaintCounts& c = host->paintCounts();
    text = nlohmann::json{{"whole", c.whole}, {"partial", c.partial}, {"unchanged", c.unchanged},
                          {"damagedPixels", c.damagedPixels}}.dump();
    return text.c_str();
}

// The settings store as JSON, as the simulator's `store` prints it. The text lives until the next call.
EMSCRIPTEN_KEEPALIVE const char* hd_web_store() {
    static std::string text;
    text = hd::SettingsStore::instance().toJson().dump();
    return text.c_str();
}

}  // extern "C"
