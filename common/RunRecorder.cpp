#include "common/RunRecorder.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "common/GameState.h"
#include "engine/base/Random.h"
#include "engine/scene/Director.h"
#include "engine/scene/Layer.h"
#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "level/PauseMenu.h"
#include "survival/SurviveScene.h"

using hd::Director;

namespace {

bool pauseMenuShown() {
    hd::Scene* s = Director::instance().runningScene();
    if (!s) return false;
    for (hd::Node* c : s->getChildren())
        if (dynamic_cast<PauseMenu*>(c)) return true;
    return false;
}

int metres(float distance) { return std::max(0, static_cast<int>(distance)); }

}  // namespace

RunRecorder::RunRecorder(Sink sink) : sink_(std::move(sink)) {}
RunRecorder::~RunRecorder() = default;

void RunRecorder::touchBegan() {
    // Once the result shows, taps go to its buttons: a replay's tap at the jump point might
    // press one that the player's tap missed.
    if (closed_ || end_.result() != Replay::End::Unknown || !followed_ || currentRunLayer() != followed_.get()) return;
    if (!Director::instance().touches().claims(tapTarget_)) return;
    replay_.taps.push_back(replay_.frames);
    tapped_ = true;
}

void RunRecorder::beforeStep() {
    Director::instance().applyPendingSceneChange();
    hd::Layer* shown = currentRunLayer();
    if (shown == followed_.get()) return;
    // Under the pause menu the run is frozen: it goes on when the menu pops.
    if (!shown && followed_ && pauseMenuShown()) return;
    if (!closed_) close(end_.result() != Replay::End::Unknown ? end_.result() : Replay::End::Left);
    follow(shown);
}

void RunRecorder::afterStep() {
    hd::Layer* shown = currentRunLayer();
    if (closed_ || !shown || shown != followed_.get()) return;
    ++replay_.frames;
    const bool resultWasShown = end_.result() != Replay::End::Unknown;
    if (!resultWasShown)
        if (auto* run = dynamic_cast<SurviveScene*>(shown)) replay_.distance = metres(run->distance());
    // The result screen plays on a little, for the one who watches it again.
    if (end_.afterStep(shown)) {
        close(end_.result());
        return;
    }
    if (resultWasShown) return;
    if (end_.result() != Replay::End::Unknown) replay_.stars = end_.stars();
    if (replay_.frames >= Replay::mostFramesOf(replay_.survival)) close(Replay::End::Left);
}

// The next step is the first of shown's scene.
void RunRecorder::follow(hd::Layer* shown) {
    followed_ = shown;
    tapTarget_ = nullptr;
    closed_ = true;
    if (!shown) return;
    replay_ = Replay{};
    end_.reset();
    tapped_ = false;
    closed_ = false;
    if (auto* g = dynamic_cast<GameScene*>(shown)) {
        replay_.level = g->levelNumber();
        tapTarget_ = g->level();
    } else {
        replay_.survival = true;
        tapTarget_ = static_cast<SurviveScene*>(shown);
    }
    // A replay seeds a fresh game, builds the scene and steps it; building draws no number,
    // so from here on the run plays as on a fresh game of this seed. Drawn from the game's
    // source, so that a launch with a fixed seed stays the same.
    const uint64_t seed = (static_cast<uint64_t>(hd::Random::next32()) << 32) | hd::Random::next32();
    hd::Random::seed(seed);
    replay_.seed = seed;
}

void RunRecorder::close(Replay::End how) {
    closed_ = true;
    if (!tapped_) return;
    replay_.end = how;
    if (how != Replay::End::Passed) replay_.stars = 0;
    if (sink_) sink_(replay_);
}

void RunRecorder::finish() {
    // The scene stays followed: a page brought back from the browser's cache goes on with it,
    // and a run picked up in its middle would be no replay of anything.
    if (!closed_) close(end_.result() != Replay::End::Unknown ? end_.result() : Replay::End::Left);
}
