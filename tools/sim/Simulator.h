// The headless game: the real game stepped at a fixed 1/60 s with a recording audio engine, a
// seed for every random number and its own settings file. Commands come as text, one result
// line each; tests and tools may call the typed methods directly.
#pragma once

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <memory>
#include <string>

#include <nlohmann/json.hpp>

#include "common/GameSession.h"
#include "common/GameState.h"
#include "common/Replay.h"
#include "app/GameApplication.h"
#include "engine/base/Math.h"

namespace hd {
class Backend;
class Node;
class RecordingAudioEngine;
}  // namespace hd
class SurviveScene;

struct SimOptions {
    uint64_t seed = 1;
    std::string store;      // settings file, written once when the run ends; empty: in memory only
    std::string resources;  // asset folder; empty: the build's Resources/
    int surfaceWidth = 960;
    int surfaceHeight = 640;
    int startLevel = 0;     // >0: start on this level instead of the first scene
    bool startSurvival = false;  // start on a survival run instead of the first scene
};

class Simulator {
public:
    // The most one frames or wait command steps: a day of play. A script that wants more says so
    // in several commands; a typo of a few digits does not hang the run for a week.
    static constexpr int kMostFramesPerCommand = Replay::kMostFrames;
    // A touch farther than this from the design screen (960 by 640) is no touch a screen makes.
    static constexpr double kFarthestTouch = 100000;
    // The widest and tallest surface: past any phone or 4K screen, and a shot at scale 2 of it
    // still fits in 256 MB.
    static constexpr int kLargestSurface = 4096;

    explicit Simulator(const SimOptions& options = {});
    ~Simulator();
    Simulator(const Simulator&) = delete;
    Simulator& operator=(const Simulator&) = delete;

    // Runs one command line; returns its result line (without newline).
    std::string execute(const std::string& line);
    // Runs every command of a stream, printing one result line each; false if one failed.
    bool runScript(std::istream& in, std::ostream& out);

    void frames(int n);
    void tap(hd::Vec2 p);
    void press(hd::Vec2 p);
    void move(hd::Vec2 p);
    void release(hd::Vec2 p);
    // The host cancels the touch held now (a system gesture): nothing it pressed activates.
    void cancel();
    // A replay's tap: at the jump point, whatever the screen shows.
    void jump();
    // The desktop's Space key: a jump in a run under way, nothing on a menu or result screen.
    void jumpKey();
    void back();
    void startLevel(int n);
    // A new home menu, or a new level select, replaces whatever runs now.
    void startHome();
    void startSelect();
    // A new survival run replaces whatever runs now.
    void startSurvival();
    // Starts the replay's scene: its level or a survival run.
    void startReplay(const Replay& replay);
    // Plays the replay from the start of its scene: each frame's taps, its step, then
    // onStep(frame), which returns false to stop there.
    void play(const Replay& replay, const std::function<bool(int frame)>& onStep = {});
    // The same over frames [from, upTo) of the replay's scene, already on screen.
    void follow(const Replay& replay, int from, int upTo, const std::function<bool(int frame)>& onStep = {});
    // The survival run on screen (or fading in); null when none.
    SurviveScene* survival() const;
    nlohmann::json state();
    nlohmann::json tree() const;
    nlohmann::json store() const;
    // scale 2 draws the frame at twice the surface's pixels, from the "@2x" art.
    bool shot(const std::string& pngFile, int scale = 1);
    // The same, leaving what went wrong (the file and why) in problem when it fails.
    bool shot(const std::string& pngFile, int scale, std::string& problem);
    // The host re-creates its surface at this size (1 to kLargestSurface each way).
    void surface(int width, int height);

    hd::RecordingAudioEngine& audio() { return *audio_; }
    uint64_t frame() const;
    // Writes the store file now, if the run changed anything (the destructor does it otherwise);
    // false when the run's progress could not be saved (already logged with why).
    bool saveProgress();
    // The settings file given, or "" when the store is in memory only.
    const std::string& storePath() const { return options_.store; }

private:
    // Makes the drawing backend and gives it the textures and the director; false (logged)
    // when there is none to be had.
    bool startDrawing();

    SimOptions options_;
    std::unique_ptr<hd::RecordingAudioEngine> audio_;
    std::unique_ptr<hd::Backend> backend_;
    std::unique_ptr<GameSession> session_;
};

// Plays the replay on a simulator that was built with its seed; returns the final state.
nlohmann::json playReplay(Simulator& sim, const Replay& replay);
