#include "host/desktop/DesktopHost.h"

#include <SDL.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <thread>

#include "app/GameApplication.h"
#include "common/EntropySeed.h"
#include "common/GameState.h"
#include "common/KeptRuns.h"
#include "common/Numbers.h"
#include "common/RunRecorder.h"
#include "host/desktop/PlayerFolder.h"
#include "app/GameSound.h"
#include "app/Global.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlGeometry.h"
#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/render/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "level/GameScene.h"
#include "survival/SurviveScene.h"

using hd::Director;
using hd::Vec2;

namespace {

// SIGTERM or SIGINT: the loop ends at its next turn (a frame's sleep or a background wait away)
// and the host closes as when the window is closed, keeping the run under way.
volatile std::sig_atomic_t g_stopSignal = 0;

void onStopSignal(int signal) { g_stopSignal = signal; }

void catchStopSignals() {
    struct sigaction action {};
    action.sa_handler = onStopSignal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGTERM, &action, nullptr);
    // A SIGINT ignored at start (a script's job in the background) stays ignored: the terminal's
    // Ctrl-C was not meant for it.
    struct sigaction before {};
    if (sigaction(SIGINT, nullptr, &before) == 0 && before.sa_handler != SIG_IGN) sigaction(SIGINT, &action, nullptr);
}

bool videoDriverAskedFor() {
    const char* asked = std::getenv("SDL_VIDEODRIVER");
    return asked && *asked;
}

// The drivers of the displays named by the environment; a console's own display when none is.
std::string displayDrivers() {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string list;
    if (x && *x) list = "x11";
    if (wayland && *wayland) list += list.empty() ? "wayland" : ",wayland";
    return list.empty() ? "kmsdrm" : list;
}

// One line naming the display that could not be opened, and what to do instead.
std::string noDisplayLine(const std::string& why) {
    const char* x = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    std::string line;
    if (x && *x)
        line = std::string("cannot open the display DISPLAY=") + x + " (no X server answers there)";
    else if (wayland && *wayland)
        line = std::string("cannot open the display WAYLAND_DISPLAY=") + wayland;
    else
        line = "no display to open (neither DISPLAY nor WAYLAND_DISPLAY is set)";
    if (!why.empty()) line += ": " + why;
    return line + "; run it in a desktop session, or with SDL_VIDEODRIVER=dummy to play unseen";
}

}  // namespace

DesktopHost::DesktopHost(DesktopOptions options) : options_(std::move(options)) {}

DesktopHost::~DesktopHost() {
    // Closing the window leaves the run under way: it is kept as left.
    if (recorder_) recorder_->finish();
    recorder_.reset();
    Director& d = Director::instance();
    d.reset();
    d.setBackend(nullptr);
    backend_.reset();  // its textures go with it; the cache forgets their handles
    app_.reset();
    GameSound::purge();
    Global::purge();
    hd::AudioEngine::setCurrent(nullptr);
    audio_.reset();
    hd::ReleasePool::instance().drain();
    if (window_) SDL_DestroyWindow(window_);
    if (sdlStarted_) SDL_Quit();
}

bool DesktopHost::start() {
    if (!options_.replayFile.empty()) {
        std::string error;
        replay_ = findReplay(options_.replayFile, options_.settings, error);
        if (!replay_) {
            hd::logLine("desktop: cannot play " + checked::quoted(options_.replayFile) + ": " + error);
            return false;
        }
    }

    // Only the displays the environment names are tried: SDL would try the others too (and
    // the Wayland library prints its own complaint when none is set up), then fall back to a
    // driver that draws nowhere.
    if (!videoDriverAskedFor()) SDL_SetHint(SDL_HINT_VIDEODRIVER, displayDrivers().c_str());
    // SDL's own handlers only post a quit event; ours end the loop wherever it waits.
    SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
    catchStopSignals();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
        hd::logLine("desktop: " + noDisplayLine(SDL_GetError()));
        SDL_Quit();  // what the failed start did set up (its D-Bus connection) goes too
        return false;
    }
    sdlStarted_ = true;
    // With no display to open SDL falls back to a driver that draws nowhere: the game would
    // play unseen until killed. That driver is for the caller who asks for it (tests, the monkey).
    if (const char* driver = SDL_GetCurrentVideoDriver();
        !videoDriverAskedFor() && driver && (std::strcmp(driver, "offscreen") == 0 || std::strcmp(driver, "dummy") == 0)) {
        hd::logLine("desktop: " + noDisplayLine(""));
        return false;
    }
    // Touches arrive as finger events; the mouse copies SDL makes of them would tap twice.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "0");
    SDL_SetHint(SDL_HINT_MOUSE_TOUCH_EVENTS, "0");
    // The software renderer draws into the window's surface; with this hint on, SDL keeps that
    // surface in a GL texture and uploads it every frame (through software GL on a machine
    // without a GPU). Off, the surface goes to the window as it is. It must be set before the
    // window is made, and it does nothing to an accelerated renderer, so it is always off.
    SDL_SetHint(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0");

    window_ = SDL_CreateWindow("Hopdash", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, options_.windowWidth,
                               options_.windowHeight, SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    if (!window_) {
        hd::logLine(std::string("desktop: cannot open the window: ") + SDL_GetError());
        return false;
    }
    if (options_.blendAll) hd::setDrawShortcuts({.blitterFormat = true, .opaqueWithoutBlend = false});
    std::string rendererChoice;
    backend_ = hd::SdlBackend::create(window_, options_.renderer, &rendererChoice);
    if (!backend_) return false;
    hd::logLine("desktop: drawing with the " + rendererChoice);

    Director& d = Director::instance();
    hd::FileUtils::setResourceRoot(options_.resources.empty() ? HOPDASH_RESOURCES : options_.resources);
    hd::TextureCache::instance().attachBackend(backend_.get());
    d.setBackend(backend_.get());
    updateFrameSize();

    audio_ = std::make_unique<hd::SdlMixerAudio>(hd::FileUtils::resourceRoot());
    hd::AudioEngine::setCurrent(audio_.get());
    // Watching a replay is not playing: its stars and unlocks go to a store in memory only, as
    // in the simulator, whatever --settings names (with a replay it only says where the kept
    // runs are).
    std::string settings;
    if (!replay_) settings = options_.settings.empty() ? defaultSettingsPath() : options_.settings;
    if (!settings.empty()) GameApplication::openStore(settings);
    if (!settings.empty() && !replay_) {
        keptRuns_ = std::make_unique<KeptRuns>(KeptRuns::folderBeside(settings), hd::logLine);
        recorder_ = std::make_unique<RunRecorder>([this](const Replay& run) { keptRuns_->keep(run); });
    }

    if (replay_) {
        hd::Random::seed(replay_->seed);
    } else if (options_.seed) {
        hd::Random::seed(*options_.seed);
    } else {
        hd::Random::seed(entropySeed());  // each launch sounds and shakes differently
    }
    if (options_.level > 0 || options_.survival) {
        // Started past the home menu: the same start-up it would have done, so a fresh profile
        // has its sound on.
        Global::sharedGlobal()->setup();
    }
    GameApplication::startOn(options_.level, options_.survival);

    app_ = std::make_unique<GameApplication>();
    if (!app_->run()) {
        hd::logLine("desktop: the game could not start");
        return false;
    }
    if (replay_) {
        // As the simulator plays it: the level or the run replaces the first screen at once, and
        // the replay's frames count from its first step.
        d.replaceScene(replay_->survival ? SurviveScene::scene() : GameScene::sceneWithLevel(replay_->level));
        d.applyPendingSceneChange();
        replayStartFrame_ = d.frameCount();
    }
    return true;
}

bool DesktopHost::replayPlaying() const {
    return replay_ && !replayOver_ &&
           Director::instance().frameCount() - replayStartFrame_ < static_cast<uint64_t>(replay_->frames);
}

// ---- the loop ----

void DesktopHost::stepOnce() {
    Director& d = Director::instance();
    if (replayPlaying()) {
        replayTaps_.fireDue(*replay_, static_cast<int>(d.frameCount() - replayStartFrame_), [&] {
            d.touchBegan(GameApplication::kJumpTapPoint);
            d.touchEnded(GameApplication::kJumpTapPoint);
        });
    }
    // The recorder first takes up the scene this step runs, so that a scripted tap before the
    // very first step is a tap of the run it records, as a replay fires it.
    if (recorder_) recorder_->beforeStep();
    while (nextScriptedJump_ < options_.jumps.size() &&
           static_cast<uint64_t>(options_.jumps[nextScriptedJump_]) <= d.frameCount()) {
        tapForKeys();
        ++nextScriptedJump_;
    }
    d.step(FramePacer::kDirectorStep);
    if (recorder_) recorder_->afterStep();
    if (replay_ && !replayOver_) {
        // At its result, as the watch of a kept run ends (a link may carry frames past it), or
        // at its last frame; the watcher has the game from there.
        const uint64_t played = d.frameCount() - replayStartFrame_;
        if (replayEnd_.afterStep(currentGameScene() ? static_cast<hd::Layer*>(currentGameScene()) : currentSurviveScene()) ||
            played >= static_cast<uint64_t>(replay_->frames)) {
            replayOver_ = true;
            std::cout << "replay finished after " << played << " frames; the game goes on live\n";
        }
    }
    if (options_.quitAfterFrames > 0 && d.frameCount() >= static_cast<uint64_t>(options_.quitAfterFrames)) {
        if (!options_.shotFile.empty()) backend_->saveNextFrame(options_.shotFile);
        // A scripted run ends with the state line the simulator prints, for the script to read.
        std::cout << gameState().dump() << '\n';
        quit_ = true;
    }
}

namespace {

// Events after which the picture on screen must be drawn again though no step ran.
bool needsRedraw(const SDL_Event& e) {
    if (e.type == SDL_RENDER_DEVICE_RESET || e.type == SDL_RENDER_TARGETS_RESET) return true;
    if (e.type != SDL_WINDOWEVENT) return false;
    return e.window.event == SDL_WINDOWEVENT_EXPOSED || e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED ||
           e.window.event == SDL_WINDOWEVENT_RESTORED;
}

void sleepSeconds(double seconds) {
    // SDL_Delay counts whole milliseconds; rounding down woke the loop before the step was due.
    std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

}  // namespace

double DesktopHost::clockNow() const {
    if (options_.testClockHz > 0) return static_cast<double>(testClockFrames_) / options_.testClockHz;
    return static_cast<double>(SDL_GetPerformanceCounter()) / static_cast<double>(SDL_GetPerformanceFrequency());
}

// A 60 Hz display shows one step a frame: drawn right after each step, as it is. Any other rate
// shows a step for more than one frame (1.5 at 90 Hz, 2.4 at 144), or the same picture twice, so
// every frame is drawn with the motion between the last two steps, paced by the display.
void DesktopHost::chooseFramePacing() {
    int hz = options_.testClockHz;
    if (hz <= 0) {
        SDL_DisplayMode mode;
        int display = SDL_GetWindowDisplayIndex(window_);
        hz = display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 ? mode.refresh_rate : 0;
        if (hz <= 0) hz = 60;  // not told: the common rate
    }
    displayPeriod_ = 1.0 / hz;
    interpolate_ = hz != 60;
    vsync_ = interpolate_ && options_.testClockHz <= 0 && backend_->setVsync(true);
    pacer_.setDisplayPeriod(interpolate_ ? displayPeriod_ : 0);
    if (interpolate_ && options_.testClockHz <= 0)
        hd::logLine("desktop: a " + std::to_string(hz) + " Hz display: motion drawn between steps, " +
                    (vsync_ ? "with vsync" : "paced by the clock (no vsync in this renderer)"));
}

void DesktopHost::printDrawnFrame(int steps, float blend) const {
    // The last step's place too: what a frame showed when only the last step was drawn.
    std::optional<Vec2> hero = heroDrawnAt(blend), last = heroDrawnAt(1);
    char line[200];
    std::snprintf(line, sizeof line,
                  "drawn %llu: steps %d, frame %llu, blend %.4f, hero x %.4f y %.4f, last step x %.4f y %.4f",
                  static_cast<unsigned long long>(framesDrawn_), steps,
                  static_cast<unsigned long long>(Director::instance().frameCount()), blend,
                  hero ? hero->x : std::nan(""), hero ? hero->y : std::nan(""), last ? last->x : std::nan(""),
                  last ? last->y : std::nan(""));
    std::cout << line << '\n';
}

int DesktopHost::run() {
    Director& d = Director::instance();
    bool redraw = true;   // the window shows nothing yet
    chooseFramePacing();

    while (!quit_ && !g_stopSignal) {
        SDL_Event e;
        while (SDL_PollEvent(&e)) {
            if (needsRedraw(e)) redraw = true;
            handleEvent(e);
        }
        const double frameStart = clockNow();

        if (!d.isAnimating()) {
            // In the background: nothing steps or draws, and the time away is not owed.
            pacer_.restart();
            redraw = true;
            SDL_WaitEventTimeout(nullptr, 100);
            continue;
        }

        int due = pacer_.stepsFor(frameStart);
        int steps = 0;
        for (; steps < due && !quit_ && !g_stopSignal; ++steps) stepOnce();

        if (backend_->consumeDeviceLost()) {
            surfaceRecreated();
            redraw = true;
        }
        // At 60 Hz only a step changes the picture: drawing the same frame again would only cost
        // time. The last frame of a --frames run shows its last step as it is, for the shot.
        if (interpolate_ || steps > 0 || redraw) {
            float blend = interpolate_ && !quit_ ? pacer_.stepBlend() : 1.f;
            d.render(blend);
            ++framesDrawn_;
            if (options_.printFrames) printDrawnFrame(steps, blend);
            redraw = false;
        }
        if (quit_ && !options_.shotFile.empty()) {  // the frame just drawn held the shot
            if (!backend_->shotProblem().empty()) return 1;  // already said, by the backend
            break;
        }
        if (d.isEnded()) break;

        if (options_.testClockHz > 0) {
            ++testClockFrames_;  // the next frame, at once
        } else if (!vsync_) {
            // Without vsync, sleep until the next frame is due (the next step at 60 Hz) instead
            // of spinning or drawing.
            double until = interpolate_ ? displayPeriod_ : pacer_.untilNextStep();
            double wait = FramePacer::waitBeforeNextFrame(frameStart, clockNow(), until);
            if (wait > 0) sleepSeconds(wait);
        }
    }
    // Ended by a signal: the shell's status for it, after the same closing as a closed window.
    if (g_stopSignal) return 128 + g_stopSignal;
    return 0;
}

// ---- events ----

void DesktopHost::handleEvent(const SDL_Event& e) {
    switch (e.type) {
        case SDL_QUIT:
            quit_ = true;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.windowID == SDL_GetWindowID(window_)) handleWindowEvent(e);
            break;
        case SDL_RENDER_DEVICE_RESET:
        case SDL_RENDER_TARGETS_RESET:
            backend_->consumeDeviceLost();
            surfaceRecreated();
            break;
        case SDL_KEYDOWN:
            if (e.key.repeat) break;
            switch (e.key.keysym.sym) {
                case SDLK_ESCAPE:  // pauses a run, Back elsewhere
                    if (!replayPlaying()) GameApplication::pauseKey();
                    break;
                case SDLK_BACKSPACE:
                case SDLK_AC_BACK:
                    if (!replayPlaying()) Director::instance().backKey();
                    break;
                case SDLK_SPACE:
                case SDLK_UP:
                    tapForKeys();
                    break;
                case SDLK_F11:
                    toggleFullscreen();
                    break;
                default:
                    break;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
            if (e.button.button == SDL_BUTTON_LEFT && e.button.which != SDL_TOUCH_MOUSEID) {
                mouseDown_ = true;
                press(kMouseTouch, Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_MOUSEMOTION:
            if (mouseDown_ && e.motion.which != SDL_TOUCH_MOUSEID)
                move(kMouseTouch, Vec2(static_cast<float>(e.motion.x), static_cast<float>(e.motion.y)));
            break;
        case SDL_MOUSEBUTTONUP:
            if (e.button.button == SDL_BUTTON_LEFT && mouseDown_) {
                mouseDown_ = false;
                release(kMouseTouch, Vec2(static_cast<float>(e.button.x), static_cast<float>(e.button.y)));
            }
            break;
        case SDL_FINGERDOWN:
        case SDL_FINGERMOTION:
        case SDL_FINGERUP: {
            // Finger positions come as 0..1 of the window. Every finger is a touch of its own:
            // a second thumb's press taps even while the first is still down.
            int w = 0, h = 0;
            SDL_GetWindowSize(window_, &w, &h);
            Vec2 p(e.tfinger.x * static_cast<float>(w), e.tfinger.y * static_cast<float>(h));
            hd::TouchId id = fingerTouchId(e.tfinger.fingerId);
            if (e.type == SDL_FINGERDOWN) press(id, p);
            else if (e.type == SDL_FINGERMOTION) move(id, p);
            else release(id, p);
            break;
        }
        default:
            break;
    }
}

void DesktopHost::handleWindowEvent(const SDL_Event& e) {
    switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            updateFrameSize();
            break;
        case SDL_WINDOWEVENT_MINIMIZED:
            setBackground(true, focused_);
            break;
        case SDL_WINDOWEVENT_RESTORED:
        case SDL_WINDOWEVENT_MAXIMIZED:
            setBackground(false, focused_);
            break;
        case SDL_WINDOWEVENT_FOCUS_LOST:
            setBackground(minimized_, false);
            break;
        case SDL_WINDOWEVENT_FOCUS_GAINED:
            setBackground(minimized_, true);
            break;
        case SDL_WINDOWEVENT_CLOSE:
            quit_ = true;
            break;
        default:
            break;
    }
}

// Minimising and losing the focus both send the app away; it comes back only when it is both
// shown and focused, and each crossing calls the lifecycle hook once.
void DesktopHost::setBackground(bool minimized, bool focused) {
    minimized_ = minimized;
    focused_ = focused;
    // A scripted run (--frames) plays to its end: no one sits at it to come back, and with no
    // window manager the focus another window took never returns.
    if (options_.quitAfterFrames > 0) return;
    bool away = minimized_ || !focused_;
    if (away == inBackground_ || !app_) return;
    inBackground_ = away;
    if (away) {
        // A touch held while leaving would never see its release.
        mouseDown_ = false;
        Director::instance().touches().cancelAll();
        app_->applicationDidEnterBackground();
    } else {
        app_->applicationWillEnterForeground();
    }
}

// The game gets the whole window: a window wider or taller than 3:2 shows more of the backdrop
// beside the design screen (see Director::visibleRect), never a stretched picture. The drawable
// may have more pixels than the window (high density).
void DesktopHost::updateFrameSize() {
    int w = 0, h = 0;
    SDL_GetWindowSize(window_, &w, &h);
    if (w <= 0 || h <= 0) return;
    Director::instance().setFrameSize(hd::Size(static_cast<float>(w), static_cast<float>(h)));
    hd::ImageSize drawable = backend_->drawableSize();
    backend_->setViewport(0, 0, drawable.width, drawable.height);
}

void DesktopHost::toggleFullscreen() {
    bool full = (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (SDL_SetWindowFullscreen(window_, full ? 0 : SDL_WINDOW_FULLSCREEN_DESKTOP) != 0)
        hd::logLine(std::string("desktop: cannot switch full screen: ") + SDL_GetError());
    updateFrameSize();
}

// The renderer lost its device (and with it every texture): the same steps as a phone's
// re-created surface. The scene goes on as it was.
void DesktopHost::surfaceRecreated() {
    Director& d = Director::instance();
    hd::TextureCache::instance().reloadAll();
    d.postNotification("event_come_to_foreground");
    d.setBackend(d.backend());  // a fresh renderer: drawing defaults as at start
}

// ---- input: window pixels from the top-left into design units ----

Vec2 DesktopHost::toDesign(Vec2 windowPixels) const { return Director::instance().surfaceToDesign(windowPixels); }

// SDL numbers fingers from 0 on each touch screen; the mouse keeps a number no finger has.
hd::TouchId DesktopHost::fingerTouchId(int64_t sdlFingerId) { return sdlFingerId == kMouseTouch ? kMouseTouch + 1 : sdlFingerId; }

void DesktopHost::press(hd::TouchId id, Vec2 px) {
    if (replayPlaying()) return;  // the replay's taps alone drive the run
    Director::instance().touchBegan(id, toDesign(px));
    if (recorder_) recorder_->touchBegan();
}

void DesktopHost::move(hd::TouchId id, Vec2 px) {
    if (replayPlaying()) return;
    Director::instance().touchMoved(id, toDesign(px));
}

void DesktopHost::release(hd::TouchId id, Vec2 px) {
    if (replayPlaying()) return;
    Director::instance().touchEnded(id, toDesign(px));
}

void DesktopHost::tapForKeys() {
    if (replayPlaying() || Director::instance().touches().isTouching() || !GameApplication::jumpKeyJumps()) return;
    Director::instance().touchBegan(GameApplication::kJumpTapPoint);
    if (recorder_) recorder_->touchBegan();
    Director::instance().touchEnded(GameApplication::kJumpTapPoint);
}
