#include "host/desktop/DesktopHost.h"

#include "app/GameKeys.h"
#include "host/desktop/KeyNames.h"
#include "widgets/IdleMotion.h"

#include <SDL.h>

#include <signal.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <tuple>
#include <iostream>
#include <thread>

#include "app/GameApplication.h"
#include "common/GameSession.h"
#include "common/GameState.h"
#include "common/KeptRuns.h"
#include "common/Numbers.h"
#include "host/desktop/PlayerFolder.h"
#include "engine/backend/sdl/SdlBackend.h"
#include "engine/backend/sdl/SdlGeometry.h"
#include "engine/backend/sdl/SdlMixerAudio.h"
#include "engine/base/Log.h"
#include "engine/render/FileUtils.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"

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
    // Closing the window leaves the run under way: the session keeps it as left.
    session_.reset();
    Director::instance().setBackend(nullptr);
    if (backend_) hd::TextureCache::instance().forgetBackend(backend_.get());
    backend_.reset();
    audio_.reset();
    gamepads_.reset();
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
    gamepads_ = std::make_unique<Gamepads>();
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

    hd::FileUtils::setResourceRoot(options_.resources.empty() ? HOPDASH_RESOURCES : options_.resources);
    Director::instance().setBackend(backend_.get());
    updateFrameSize();
    audio_ = std::make_unique<hd::SdlMixerAudio>(hd::FileUtils::resourceRoot());

    SessionOptions session;
    session.audio = audio_.get();
    // Watching a replay is not playing: its stars and unlocks go to a store in memory only, as
    // in the simulator, whatever --settings names (with a replay it only says where the kept
    // runs are).
    if (replay_) {
        session.seed = replay_->seed;
    } else {
        session.store = options_.settings.empty() ? defaultSettingsPath() : options_.settings;
        session.seed = options_.seed;  // none: each launch sounds and shakes differently
        session.level = options_.level;
        session.survival = options_.survival;
        session.setUpProgress = true;
    }
    if (!session.store.empty()) {
        keptRuns_ = std::make_unique<KeptRuns>(KeptRuns::folderBeside(session.store), hd::logLine);
        session.keepRun = [this](const Replay& run) { keptRuns_->keep(run); };
    }
    bool settingRefused = false;
    session.beforeFirstScene = [this, &settingRefused] {
        if (options_.reduceMotion) idle::setReduceMotion(*options_.reduceMotion);
        if (options_.oneSwitch) GameApplication::setOneSwitch(*options_.oneSwitch);
        for (auto [which, code, option] : {std::tuple{GameKeys::Binding::Jump, &options_.jumpKey, "--jump-key"},
                                           std::tuple{GameKeys::Binding::Pause, &options_.pauseKey, "--pause-key"}}) {
            std::string why;
            if (!code->empty() && !GameKeys::bind(which, *code, why)) {
                hd::logLine(std::string("desktop: ") + option + ": " + why);
                settingRefused = true;
                return false;
            }
        }
        return true;
    };
    session_ = std::make_unique<GameSession>(std::move(session));
    if (!session_->started()) {
        if (!settingRefused) hd::logLine("desktop: the game could not start");
        return false;
    }
    if (replay_) {
        // As the simulator plays it: the level or the run replaces the first screen at once, and
        // the replay's frames count from its first step; the watcher has the game after it.
        session_->watch(*replay_, [](uint64_t played) {
            std::cout << "replay finished after " << played << " frames; the game goes on live\n";
        });
    }
    return true;
}

// ---- the loop ----

void DesktopHost::stepOnce() {
    Director& d = Director::instance();
    // --jump F: Space pressed before frame F's step, as a tap of the run recorded.
    session_->step([&] {
        while (nextScriptedJump_ < options_.jumps.size() &&
               static_cast<uint64_t>(options_.jumps[nextScriptedJump_]) <= d.frameCount()) {
            tapForKeys();
            ++nextScriptedJump_;
        }
    });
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
            session_->surfaceRecreated();  // the renderer lost its device and every texture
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
    if (gamepads_) {
        if (auto pad = gamepads_->read(e)) {
            padInput(*pad);
            return;
        }
    }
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
            session_->surfaceRecreated();  // the renderer lost its device and every texture
            break;
        case SDL_KEYUP:
            if (!session_->watchPlaying()) GameKeys::up(keyCodeName(e.key.keysym.scancode));
            break;
        case SDL_KEYDOWN: {
            const std::string code = keyCodeName(e.key.keysym.scancode);
            if (code == "F11") {
                if (!e.key.repeat) toggleFullscreen();
            } else if (!session_->watchPlaying() && !Director::instance().touches().isTouching() &&
                       GameKeys::down(code, (e.key.keysym.mod & KMOD_SHIFT) != 0, e.key.repeat != 0) == GameKeys::Result::Tap) {
                tapForKeys();
            }
            break;
        }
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
    if (away == inBackground_ || !session_) return;
    inBackground_ = away;
    if (away) {
        // A touch held while leaving would never see its release.
        mouseDown_ = false;
        Director::instance().touches().cancelAll();
        session_->app().applicationDidEnterBackground();
    } else {
        session_->app().applicationWillEnterForeground();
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

// ---- input: window pixels from the top-left into design units ----

Vec2 DesktopHost::toDesign(Vec2 windowPixels) const { return Director::instance().surfaceToDesign(windowPixels); }

// SDL numbers fingers from 0 on each touch screen; the mouse keeps a number no finger has.
hd::TouchId DesktopHost::fingerTouchId(int64_t sdlFingerId) { return sdlFingerId == kMouseTouch ? kMouseTouch + 1 : sdlFingerId; }

void DesktopHost::press(hd::TouchId id, Vec2 px) {
    if (!session_->watchPlaying()) session_->touchBegan(id, toDesign(px));  // a watched run's taps alone drive it
}

void DesktopHost::move(hd::TouchId id, Vec2 px) {
    if (!session_->watchPlaying()) session_->touchMoved(id, toDesign(px));
}

void DesktopHost::release(hd::TouchId id, Vec2 px) {
    if (!session_->watchPlaying()) session_->touchEnded(id, toDesign(px));
}

void DesktopHost::padInput(const Gamepads::Input& pad) {
    switch (pad.press) {
        case Gamepads::Press::Tap:
            if (GameApplication::jumpKeyJumps()) tapForKeys();
            else menuKey(GameApplication::MenuKey::Press);
            break;
        case Gamepads::Press::Back:
            if (!session_->watchPlaying()) Director::instance().backKey();
            break;
        case Gamepads::Press::Pause:
            if (!session_->watchPlaying()) GameApplication::pauseKey();
            break;
        case Gamepads::Press::Menu:
            menuKey(pad.key);
            break;
    }
}

void DesktopHost::menuKey(GameApplication::MenuKey k) {
    if (!session_->watchPlaying() && !Director::instance().touches().isTouching()) GameApplication::menuKey(k);
}

void DesktopHost::tapForKeys() {
    if (!session_->watchPlaying()) session_->jumpKey();
}
