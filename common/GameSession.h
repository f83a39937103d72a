// One running game, for every host and tool: the desktop window, the page, the phone library,
// the simulator and the bench all start, step, tap, play replays and end the game through this,
// so the order of those steps is written once. A host keeps only what is its own: its window or
// page and their events, its backend and audio engine, the clock and the pacing of frames.
//
// Start-up, in this order: the store's merge rule, then the store (so a file crowded with values
// the game does not use keeps every star and lock), the one random source's seed, the first
// scene, the game's own start. Teardown undoes it in the reverse order, in the destructor.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "app/GameApplication.h"
#include "common/GameState.h"
#include "common/Replay.h"
#include "common/RunRecorder.h"
#include "engine/base/Math.h"
#include "engine/input/TouchDispatcher.h"

namespace hd {
class AudioEngine;
}

struct SessionOptions {
    // The settings file; empty: a store in memory only (a replay watched, a simulator run).
    std::string store;
    // The file is read at the start and written once, when the session ends (or at
    // writeStore()), never during play: a tool's run never waits on the disk.
    bool storeWrittenAtEnd = false;
    // The one random source's seed; none: one of its own for each launch (sound and shakes differ).
    std::optional<uint64_t> seed;
    int level = 0;          // >0: the game starts on this level
    // ... only when the player's store has it open; else on the level list, and levelLocked is
    // told (an address that names a level must not skip the game's progression).
    bool levelOnlyIfOpen = false;
    std::function<void(int level)> levelLocked;
    bool survival = false;  // else, when set, on a survival run; else on the home menu
    // Started past the home menu: the start-up the home menu would have done (a fresh profile
    // has its sound on) runs first.
    bool setUpProgress = false;
    // Where each run the player plays goes when it ends (kept runs); none: nothing is recorded.
    RunRecorder::Sink keepRun;
    // Runs once the store is open and before the first scene is made: the place for a host's
    // own settings (a player's options), so the first screen already follows them. False stops
    // the start (started() is false).
    std::function<bool()> beforeFirstScene;
    // The audio engine the game plays through (the host's; it outlives the session); none: silent.
    hd::AudioEngine* audio = nullptr;
};

class GameSession {
public:
    // Starts the game; started() says whether it could. The host has attached its backend (if it
    // draws) and set the frame size; it detaches and frees the backend after the session ends.
    explicit GameSession(SessionOptions options);
    // Ends a recorded run under way as left, then tears the game down.
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    bool started() const { return started_; }
    GameApplication& app() { return *app_; }

    // One fixed step: the watched run's taps due now, the recorder around the director's step.
    // `due` runs after the recorder has taken up the scene the step runs and before the step:
    // the place for a host's own scripted taps, so they count as taps of the run recorded.
    // Nothing happens once the game has ended.
    void step() { step([] {}); }
    template <class Due>
    void step(Due&& due) {
        if (!beginStep()) return;
        due();
        endStep();
    }

    // A tap at GameApplication::kJumpTapPoint, whatever the screen shows (a replay's tap).
    void tap();
    // Space or Up: the tap when a run under way takes it (GameApplication::jumpKeyJumps) and no
    // touch is held; false when it pressed nothing.
    bool jumpKey();
    // A touch in design units. The start of one is told to the recorder.
    void touchBegan(hd::TouchId id, hd::Vec2 design);
    void touchMoved(hd::TouchId id, hd::Vec2 design);
    void touchEnded(hd::TouchId id, hd::Vec2 design);

    // Puts the replay's scene (its level or a survival run) in place of whatever runs, at once:
    // its frames count from the next step.
    void startReplayScene(const Replay& replay);
    // Plays the replay from the start of its scene, as fast as it goes: before each frame's step
    // its taps, after it onStep(frame), which returns false to stop there. Stops at the game's end.
    void play(const Replay& replay, const std::function<bool(int frame)>& onStep = {});
    // The same over frames [from, upTo) of the replay's scene, whose frames before `from` have run.
    void play(const Replay& replay, int from, int upTo, const std::function<bool(int frame)>& onStep = {});

    // Watches a run as a player would: the replay's seed, its scene in place of the one shown,
    // and its taps at their frames as the host steps. Once its result has played out (or its
    // last frame has run) `ended` is called with the frames played, and the game goes on live.
    void watch(const Replay& replay, std::function<void(uint64_t played)> ended = {});
    // A watched run is playing: its taps alone drive the game, the player's input waits.
    bool watchPlaying() const;

    // The host closes (or the page hides for good): a run under way is kept as left.
    void keepRunUnderWay();
    // Nothing more is recorded (a fresh game for tests is not the player's).
    void stopRecording();

    // The surface was re-created and its textures lost: they come back from their files, the game
    // is told, and drawing starts from clean defaults. The scene goes on as it was.
    void surfaceRecreated();

    // What a player could see (gameState), with what an audio engine that reports it holds (a
    // recording engine, the page's): the simulator's `state` line.
    template <class Audio>
    nlohmann::json state(Audio& audio) const {
        nlohmann::json j = gameState();
        j["music"] = {{"track", audio.musicTrack()},
                      {"playing", audio.isBackgroundMusicPlaying()},
                      {"paused", audio.musicPaused()}};
        j["effects"] = audio.takeEffects();
        return j;
    }

    // A store written at the end: writes it now if the game changed anything (the destructor
    // does otherwise). False when the progress could not be saved (logged with why).
    bool writeStore();

private:
    bool beginStep();
    void endStep();

    SessionOptions options_;
    std::unique_ptr<GameApplication> app_;
    std::unique_ptr<RunRecorder> recorder_;
    bool started_ = false;
    bool storeWritten_ = false;

    struct Watch;
    std::unique_ptr<Watch> watch_;  // the run watched, if one is
};
