/*
 * Writes playback and volume commands to a log as lines of text and keeps the state they lead to,
 * without making a sound. Music calls change the track and its flags, while effects go both into a
 * list that takeEffects empties and into a set of ids that stopAllEffects clears. Files marked
 * unplayable are logged but change nothing else.
 */
#include "engine/platform/RecordingAudioEngine.h"

#include <algorithm>

#include "engine/base/FloatText.h"

namespace hd {
namespace {
std::string shortest(float v) { return shortestFloatText(v); }
}  // namespace

void RecordingAudioEngine::playBackgroundMusic(const std::string& file, bool loop) {
    std::string line = "playBackgroundMusic " + file + (loop ? " loop" : " once");
    if (unplayable_.count(file)) {
        log_.push_back(line + " (cannot play)");
        return;
    }
    log_.push_back(line);
    track_ = file;
    loop_ = loop;
    musicStarted_ = true;
    musicPaused_ = false;
}

void RecordingAudioEngine::stopBackgroundMusic() {
    log_.push_back("stopBackgroundMusic");
    track_.clear();
    musicStarted_ = false;
    musicPaused_ = false;
}

void RecordingAudioEngine::pauseBackgroundMusic() {
    log_.push_back("pauseBackgroundMusic");
    // Pausing with no track is logged but sets no flag, so musicPaused() is true only while a
    // track is started.
    if (musicStarted_) musicPaused_ = true;
}

void RecordingAudioEngine::resumeBackgroundMusic() {
    log_.push_back("resumeBackgroundMusic");
    musicPaused_ = false;
}

void RecordingAudioEngine::setBackgroundMusicVolume(float volume) {
    musicVolume_ = clampVolume(volume);
    // The clamped value is logged, so a call with 1.5 is recorded as 1.
    log_.push_back("setBackgroundMusicVolume " + shortest(musicVolume_));
}

int RecordingAudioEngine::playEffect(const std::string& file) {
    if (unplayable_.count(file)) {
        log_.push_back("playEffect " + file + " (cannot play)");
        return -1;
    }
    log_.push_back("playEffect " + file);
    effects_.push_back(file);
    int id = nextEffectId_++;
    sounding_.insert(id);
    return id;
}

void RecordingAudioEngine::stopAllEffects() {
    log_.push_back("stopAllEffects");
    sounding_.clear();
}

void RecordingAudioEngine::setEffectsVolume(float volume) {
    effectsVolume_ = clampVolume(volume);
    log_.push_back("setEffectsVolume " + shortest(effectsVolume_));
}

int RecordingAudioEngine::count(const std::string& line) const {
    return static_cast<int>(std::count(log_.begin(), log_.end(), line));
}

std::vector<std::string> RecordingAudioEngine::takeEffects() {
    std::vector<std::string> out;
    out.swap(effects_);
    return out;
}

void RecordingAudioEngine::clearLog() {
    log_.clear();
    // sounding_ is left alone, so soundingEffects() still reports effects whose log lines are
    // gone.
    effects_.clear();
}

}  // namespace hd
