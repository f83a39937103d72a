/*
 * Watches a run step by step, notes its result when it first shows, then counts down the frames it
 * still plays on.
 */
#include "common/ResultSettle.h"

#include <algorithm>

#include "level/CoreLevel.h"
#include "level/GameScene.h"
#include "survival/SurviveScene.h"

bool ResultSettle::afterStep(hd::Layer* run) {
    auto* g = dynamic_cast<GameScene*>(run);
    CoreLevel* level = g ? g->level() : nullptr;
    if (result_ != Replay::End::Unknown) {
        const char* verdict = level ? level->verdict() : nullptr;
        // Taking the minimum can only shorten the wait, so repeating it on every step does not
        // restart the countdown.
        if (verdict && *verdict) framesLeft_ = std::min(framesLeft_, kAfterVerdictFrames);
        return --framesLeft_ <= 0;
    }
    if (level && level->resultShown()) {
        result_ = level->starCount > 0 ? Replay::End::Passed : Replay::End::Lost;
        stars_ = level->starCount;
        framesLeft_ = kMostSettleFrames;
    } else if (auto* s = dynamic_cast<SurviveScene*>(run); s && s->resultPanel()) {
        result_ = Replay::End::Caught;
        framesLeft_ = kSurvivalSettleFrames;
    }
    return false;
}
