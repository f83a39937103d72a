// The desktop host: an SDL2 window standing in for the phone. It plays the host app's part
// (surface, touches, the Back key, background and foreground) and runs the frame loop.
#pragma once

#include <climits>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "engine/base/Math.h"
#include "engine/input/TouchDispatcher.h"
#include "app/GameApplication.h"
#include "host/desktop/DesktopOptions.h"
#include "host/desktop/Gamepads.h"
#include "common/FramePacer.h"
#include "common/Replay.h"

struct SDL_Window;
union SDL_Event;

namespace hd {
class AudioEngine;
class SdlBackend;
}  // namespace hd
class GameSession;
class KeptRuns;

class DesktopHost {
public:
    explicit DesktopHost(DesktopOptions options);
    ~DesktopHost();
    DesktopHost(const DesktopHost&) = delete;
    DesktopHost& operator=(const DesktopHost&) = delete;

    // Opens the window and starts the game. False (and the reason logged) when it cannot.
    bool start();
    // The frame loop, until the window is closed or the game ends. Returns the exit status.
    int run();

private:
    void handleEvent(const SDL_Event& e);
    void handleWindowEvent(const SDL_Event& e);
    void updateFrameSize();
    void toggleFullscreen();
    void press(hd::TouchId id, hd::Vec2 windowPixels);
    void move(hd::TouchId id, hd::Vec2 windowPixels);
    void release(hd::TouchId id, hd::Vec2 windowPixels);
    static hd::TouchId fingerTouchId(int64_t sdlFingerId);
    hd::Vec2 toDesign(hd::Vec2 windowPixels) const;
    void tapForKeys();
    void menuKey(GameApplication::MenuKey k);
    void padInput(const Gamepads::Input& pad);
    void setBackground(bool minimized, bool focused);
    void stepOnce();
    // Seconds on the loop's clock: the system's, or the test clock's.
    double clockNow() const;
    // Whether frames are drawn between steps, and how the loop keeps to the display.
    void chooseFramePacing();
    void printDrawnFrame(int steps, float blend) const;

    DesktopOptions options_;
    std::optional<Replay> replay_;  // the run watched, if one is
    std::size_t nextScriptedJump_ = 0;  // in options_.jumps
    std::unique_ptr<KeptRuns> keptRuns_;  // the player's runs, beside the settings file

    SDL_Window* window_ = nullptr;
    std::unique_ptr<hd::SdlBackend> backend_;
    std::unique_ptr<hd::AudioEngine> audio_;
    std::unique_ptr<GameSession> session_;  // the game, from start() on
    std::unique_ptr<Gamepads> gamepads_;
    FramePacer pacer_;
    bool interpolate_ = false;   // a display not at 60 Hz: every frame drawn between steps
    bool vsync_ = false;         // presenting waits for the display
    double displayPeriod_ = FramePacer::kStep;
    uint64_t testClockFrames_ = 0;
    uint64_t framesDrawn_ = 0;
    bool sdlStarted_ = false;
    bool quit_ = false;

    bool minimized_ = false;
    bool focused_ = true;
    bool inBackground_ = false;

    // The mouse is a touch like a finger (see TouchDispatcher: the newest press is the touch).
    static constexpr hd::TouchId kMouseTouch = INT64_MIN;
    bool mouseDown_ = false;
};
