/*
 * Runs one session of the game on process-wide singletons: the constructor resets them and starts
 * the first scene, and the destructor clears them for the next session. Each step goes through
 * beginStep, which fires a watched replay's due taps, then endStep, which advances the director
 * and looks for the watch's end. Input goes to the director and, for presses, to the recorder if
 * there is one. A replay is either played in a loop by play() or watched while the host keeps
 * stepping.
 */
#include "common/GameSession.h"

#include "app/GameSound.h"
#include "app/Global.h"
#include "app/ProgressKeys.h"
#include "common/EntropySeed.h"
#include "common/FramePacer.h"
#include "common/ReplayTaps.h"
#include "common/ResultSettle.h"
#include "engine/base/Log.h"
#include "engine/base/Random.h"
#include "engine/platform/AudioEngine.h"
#include "engine/platform/SettingsStore.h"
#include "engine/platform/StoreMerge.h"
#include "engine/render/TextureCache.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "level/GameScene.h"
#include "survival/SurviveScene.h"

using hd::Director;
using hd::SettingsStore;

// Replay frames count from 0 while the director's count runs on, so startFrame is subtracted:
// started at 1000, director frame 1012 is replay frame 12.
struct GameSession::Watch {
    Replay replay;
    std::function<void(uint64_t)> ended;
    uint64_t startFrame = 0;
    ReplayTaps taps;
    ResultSettle end;
    bool over = false;
};

GameSession::GameSession(SessionOptions options) : options_(std::move(options)) {
    Director& d = Director::instance();
    d.reset();
    hd::clearProblemAssets();
    hd::AudioEngine::setCurrent(options_.audio);

    SettingsStore& store = SettingsStore::instance();
    store.resetInMemory();
    // With AtExit the writing is left to writeStore() or the destructor.
    store.setFlushMode(options_.storeWrittenAtEnd ? SettingsStore::FlushMode::AtExit : SettingsStore::FlushMode::EveryWrite);
    // The rule first: it says, while the file is read, which values are the game's.
    hd::StoreMerge::setRule(&progressKeyMerge);
    if (!options_.store.empty()) SettingsStore::open(options_.store);
    GameSound::purge();
    Global::purge();
    if (options_.keepRun) recorder_ = std::make_unique<RunRecorder>(options_.keepRun);

    // A false answer calls off the start: no seeding, no first scene, and app_ stays null.
    if (options_.beforeFirstScene && !options_.beforeFirstScene()) return;
    // Seeded ahead of the setup and the scene start below, so that numbers drawn there come from
    // this seed too.
    hd::Random::seed(options_.seed ? *options_.seed : entropySeed());
    if (options_.setUpProgress && (options_.level > 0 || options_.survival)) Global::sharedGlobal()->setup();
    if (options_.level > 0 && options_.levelOnlyIfOpen) {
        // A refused level is only reported through levelLocked; the application still runs
        // afterwards.
        if (!GameApplication::startOnOpenLevel(options_.level) && options_.levelLocked) options_.levelLocked(options_.level);
    } else {
        GameApplication::startOn(options_.level, options_.survival);
    }

    app_ = std::make_unique<GameApplication>();
    started_ = app_->run();
}

GameSession::~GameSession() {
    // A recorder holds a layer of the scenes about to go.
    keepRunUnderWay();
    recorder_.reset();
    watch_.reset();
    Director::instance().reset();
    app_.reset();
    GameApplication::setFirstScene(nullptr);
    GameSound::purge();
    Global::purge();
    hd::AudioEngine::setCurrent(nullptr);
    SettingsStore& store = SettingsStore::instance();
    // Must come before resetInMemory(). writeStore() sets storeWritten_ before it tries, so its
    // attempt is not repeated here.
    if (options_.storeWrittenAtEnd && !storeWritten_) store.writeBack();  // logs when it cannot
    store.resetInMemory();
    store.setFlushMode(SettingsStore::FlushMode::EveryWrite);
    // Drained last, so that objects autoreleased during the teardown above are let go as well.
    hd::ReleasePool::instance().drain();
}

bool GameSession::writeStore() {
    storeWritten_ = true;
    SettingsStore& store = SettingsStore::instance();
    if (options_.store.empty()) return true;
    // With nothing changed the file is left alone, and that counts as success.
    if (!store.hasUnwrittenChanges() && store.changedKeys().empty()) return true;
    return store.writeBack();
}

// ---- steps ----

bool GameSession::beginStep() {
    Director& d = Director::instance();
    if (d.isEnded()) return false;
    // The recorder first takes up the scene this step runs, so that a tap before the very first
    // step is a tap of the run it records, as a replay fires it.
    if (recorder_) recorder_->beforeStep();
    // Due taps go in before the step, straight to the director and not through tap(), so the
    // recorder is not told of them.
    if (watchPlaying()) watch_->taps.fireDue(watch_->replay, static_cast<int>(d.frameCount() - watch_->startFrame), [&] {
        d.touchBegan(GameApplication::kJumpTapPoint);
        d.touchEnded(GameApplication::kJumpTapPoint);
    });
    return true;
}

void GameSession::endStep() {
    Director& d = Director::instance();
    d.step(FramePacer::kDirectorStep);
    if (recorder_) recorder_->afterStep();
    if (!watch_ || watch_->over) return;
    // At its result, as the watch of a kept run ends (a link may carry frames past it), or at
    // its last frame.
    const uint64_t played = d.frameCount() - watch_->startFrame;
    if (watch_->end.afterStep(currentRunLayer()) || played >= static_cast<uint64_t>(watch_->replay.frames)) {
        // Set before the callback, so later steps return early and a watch reports its end once.
        watch_->over = true;
        if (watch_->ended) watch_->ended(played);
    }
}

// ---- input ----

void GameSession::tap() {
    Director& d = Director::instance();
    d.touchBegan(GameApplication::kJumpTapPoint);
    if (recorder_) recorder_->touchBegan();
    d.touchEnded(GameApplication::kJumpTapPoint);
}

bool GameSession::jumpKey() {
    // While a finger is down the key is refused, so its press and release cannot mix with that
    // touch. False tells the caller that no jump was made.
    if (Director::instance().touches().isTouching() || !GameApplication::jumpKeyJumps()) return false;
    tap();
    return true;
}

void GameSession::touchBegan(hd::TouchId id, hd::Vec2 design) {
    Director::instance().touchBegan(id, design);
    if (recorder_) recorder_->touchBegan();
}

void GameSession::touchMoved(hd::TouchId id, hd::Vec2 design) { Director::instance().touchMoved(id, design); }
void GameSession::touchEnded(hd::TouchId id, hd::Vec2 design) { Director::instance().touchEnded(id, design); }

// ---- replays ----

void GameSession::startReplayScene(const Replay& replay) {
    Director& d = Director::instance();
    d.replaceScene(replay.survival ? SurviveScene::scene() : GameScene::sceneWithLevel(replay.level));
    // Applied now and not left pending, so that the replay's first frame already runs in the new
    // scene.
    d.applyPendingSceneChange();
}

void GameSession::play(const Replay& replay, const std::function<bool(int)>& onStep) {
    // Unlike watch(), this does not seed: random numbers go on from the state the caller left.
    startReplayScene(replay);
    play(replay, 0, replay.frames, onStep);
}

void GameSession::play(const Replay& replay, int from, int upTo, const std::function<bool(int)>& onStep) {
    // onStep sees a frame after its step has run; its false, or an ended director, is passed on as
    // the sign to stop.
    playReplayFrames(replay, from, upTo, [&] { tap(); }, [&](int frame) {
        step();
        if (onStep && !onStep(frame)) return false;
        return !Director::instance().isEnded();
    });
}

void GameSession::watch(const Replay& replay, std::function<void(uint64_t)> ended) {
    // Seeding comes before the scene is built, so numbers drawn while building it follow the
    // replay's seed.
    hd::Random::seed(replay.seed);
    startReplayScene(replay);
    watch_ = std::make_unique<Watch>();
    watch_->replay = replay;
    watch_->ended = std::move(ended);
    // Read after the scene change, so the next step is the replay's frame 0.
    watch_->startFrame = Director::instance().frameCount();
}

bool GameSession::watchPlaying() const {
    return watch_ && !watch_->over &&
           Director::instance().frameCount() - watch_->startFrame < static_cast<uint64_t>(watch_->replay.frames);
}

void GameSession::keepRunUnderWay() {
    if (recorder_) recorder_->finish();
}

void GameSession::stopRecording() { recorder_.reset(); }

// ---- the surface ----

void GameSession::surfaceRecreated() {
    Director& d = Director::instance();
    // Textures are reloaded before listeners hear of the return to the foreground.
    hd::TextureCache::instance().reloadAll();
    d.postNotification("event_come_to_foreground");
    d.setBackend(d.backend());  // a fresh renderer: no batch or state from before the loss
}
