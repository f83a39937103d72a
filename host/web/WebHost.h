// The web host: the page stands in for the phone. It owns the canvas's backend and the Web
// Audio engine, runs the fixed 1/60 s steps at the frame clock's frames as the desktop does, maps
// pointer, touch and keys to the game's touches and Back key, turns a hidden page into the
// background call, and keeps the settings file in localStorage.
#pragma once

#include <cmath>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApplication.h"
#include "common/CanvasResolution.h"
#include "common/FramePacer.h"
#include "engine/base/Math.h"
#include "engine/input/TouchDispatcher.h"
#include "engine/platform/Haptics.h"
#include "host/web/FrameClock.h"
#include "host/web/PageGamepads.h"
#include "host/web/PictureArrivals.h"
#include "host/web/WebRuns.h"

struct Replay;

namespace hd {
class WebAudio;
class PageBackend;
}  // namespace hd
class GameSession;

struct WebOptions {
    std::optional<uint64_t> seed;
    int level = 0;          // >0: start on this level instead of the home menu
    bool survival = false;  // start on a survival run
    std::string renderer;   // "webgl" or "canvas" forces that backend; else the page's best
    std::string watch;      // a shared run's link (its "run=..." fragment) to watch
    bool wholeFrames = false;  // repaint every frame whole, even where only a part changed
    FramePacing pacing = FramePacing::Auto;
    CanvasResolution resolution = CanvasResolution::Art;  // the drawing buffer's pixels
};

// How the frames drawn so far reached the canvas: whole, only what changed, or not at all.
struct PaintCounts {
    long long whole = 0, partial = 0, unchanged = 0;
    long long damagedPixels = 0;  // painted by the partial frames
};

class WebHost {
public:
    // The settings file in the page's memory file system; localStorage keeps a copy of it.
    static constexpr const char* kSettingsPath = "/home/web_user/hopdash/settings.json";

    explicit WebHost(WebOptions options);
    ~WebHost();
    WebHost(const WebHost&) = delete;
    WebHost& operator=(const WebHost&) = delete;

    // Makes the canvas's context, restores the saved settings and starts the game. False (and
    // the reason logged) when it cannot.
    bool start();
    // One display frame at page time nowMs (the frame clock's: an animation frame's time or
    // one on the display's grid); false once the game has ended. Each frame is drawn with the
    // motion between the last two steps at that time.
    bool frame(double nowMs);
    // Whether the canvas shows each frame as it is drawn, with no animation frame needed.
    bool framesShowThemselves() const;
    // Where the hero was drawn in the last frame, in design units (NaN when no level or run
    // shows): what the browser test's check of even motion reads.
    hd::Vec2 heroDrawn() const { return heroDrawn_; }

    // The frame after the next one drawn is written to path (memory file system).
    void saveNextFrame(const std::string& path);
    hd::WebAudio& audio() { return *audio_; }
    bool paused() const { return inBackground_; }

    // Input from the page, in CSS pixels from the canvas's top-left; each finger (and the
    // mouse) by its own identifier, so a second finger's press taps while the first is down.
    void pointerDown(hd::TouchId id, hd::Vec2 css);
    void pointerMove(hd::TouchId id, hd::Vec2 css);
    void pointerUp(hd::TouchId id, hd::Vec2 css);
    void pointerCancel(hd::TouchId id);
    // True once the game has ended (Back on the home menu): the page's keys are its own again.
    bool ended() const;
    // A key down or up, named as KeyboardEvent.code names it (see GameKeys); true when the key
    // was the game's, so the page keeps it from the browser.
    bool keyDown(const std::string& code, bool shift, bool repeat);
    bool keyUp(const std::string& code);
    // A gamepad's press: the tap, Back, pause or a move of the ring.
    void padInput(const PadReader::Input& pad);
    // The browser's Back (a button, a phone's back gesture): the game's pause key in a run or
    // on the pause menu, its Back key elsewhere. True where the page should leave instead: on
    // the home menu (as an installed app's Back leaves it), once the game has ended, while a
    // shared run is watched.
    bool browserBack();
    void setHidden(bool hidden);
    void canvasResized();

    // Ends the real-time loop's hold on the game: test code steps it by hand from now on.
    void holdClock(bool held) { clockHeld_ = held; }
    // Steps n frames at once (with the clock held a test plays frame by frame); the next
    // animation frame draws the result. Returns the frame count after.
    uint64_t stepFrames(int n);
    // Restarts the game as a fresh simulator does: this seed, a store of its own that never
    // reaches localStorage, the home menu.
    void restartFresh(uint64_t seed);

    // The simulator's `state`: the shared game state plus what the page's audio engine holds.
    nlohmann::json state();
    // Plays a replay on a fresh game as the simulator does, stepping as fast as it can; returns
    // the final state. The game goes on live from there, on the replay's store.
    // With drawEachStep every step is drawn too, as live play draws it.
    nlohmann::json playReplay(const Replay& replay, bool drawEachStep = false);
    const PaintCounts& paintCounts() const { return paintCounts_; }
    // The page has every file of the shared run named by the link: it starts playing.
    void watchRun();
    // The page is closing: the run under way is kept as left.
    void pageLeaving();

private:
    void surfaceRecreated();
    void stepOnce();
    // Draws the running scene at blend when the page can show it now; false when it cannot.
    bool draw(float blend);

    WebOptions options_;
    std::unique_ptr<hd::PageBackend> backend_;
    std::unique_ptr<hd::WebAudio> audio_;
    std::unique_ptr<GameSession> session_;  // the game, from start() on
    FramePacer pacer_;
    hd::Vec2 heroDrawn_{NAN, NAN};
    // A jump where the game says the jump key jumps (GameApplication::jumpKeyJumps).
    void keyTap();
    // Not while a finger is down, the page is hidden or a shared run is being watched.
    bool takesInput() const;
    bool inBackground_ = false;
    bool clockHeld_ = false;
    bool firstFrameShown_ = false;
    PictureArrivals arrivals_;
    PageGamepads gamepads_;
    PaintCounts paintCounts_;
    FrameBudget budget_;        // lowers the canvas's pixels while frames come late
    double lastFrameStart_ = -1;  // page time, ms
    const void* budgetScene_ = nullptr;  // the screen the budget's frames were of
    long long quietTurn_ = 0;  // display frames on a quiet screen, every other one drawn
    WebRuns runs_;  // recording the player's runs, or watching a shared one

    class PageHaptics : public hd::Haptics {
    public:
        explicit PageHaptics(const WebRuns& runs) : runs_(runs) {}
        void vibrate(int milliseconds) override;

    private:
        const WebRuns& runs_;
    };
    PageHaptics haptics_{runs_};
};
