// An audio engine that plays nothing and remembers everything: each command as one line of
// text ("playEffect jump.wav"), the state of the music, and the effects played. The simulator
// and the tests listen to the game through it.
#pragma once

#include <set>
#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"

namespace hd {

class RecordingAudioEngine : public AudioEngine {
public:
    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override { return musicStarted_ && !musicPaused_; }

    int playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    // Kept as state, not logged: it is a hint, not something heard.
    void expectSound(bool expected) override { soundExpected_ = expected; }
    bool soundExpected() const { return soundExpected_; }

    // Every command so far, in order; queries are not recorded. Lines: "playBackgroundMusic
    // home.mp3 loop" (or "once"), "stopBackgroundMusic", "pauseBackgroundMusic",
    // "resumeBackgroundMusic", "setBackgroundMusicVolume 0.5", "playEffect jump.wav",
    // "stopAllEffects", "setEffectsVolume 1".
    const std::vector<std::string>& log() const { return log_; }
    // How many recorded lines equal line exactly.
    int count(const std::string& line) const;

    // The track started last and not stopped since ("" when none), whether it is paused.
    const std::string& musicTrack() const { return track_; }
    bool musicLooping() const { return loop_; }
    bool musicPaused() const { return musicPaused_; }
    float musicVolume() const { return musicVolume_; }
    float effectsVolume() const { return effectsVolume_; }
    // What a real engine multiplies each bus by at these volumes (headroom included).
    float musicGain() const { return AudioEngine::musicGain(musicVolume_); }
    float effectsGain() const { return AudioEngine::effectsGain(effectsVolume_); }

    // Effect files played since the last call, in order; the list is emptied.
    std::vector<std::string> takeEffects();
    // Ids of effects played since the last stopAllEffects(): an effect has no length here, so
    // "sounding" means started and not stopped.
    const std::set<int>& soundingEffects() const { return sounding_; }

    // Makes file fail to play, as a missing or broken asset would: the call is recorded with
    // " (cannot play)" appended and changes no state.
    void markUnplayable(const std::string& file) { unplayable_.insert(file); }

    // Forgets the log and the effect list, keeps the music state.
    void clearLog();

private:
    std::vector<std::string> log_;
    std::vector<std::string> effects_;
    std::set<int> sounding_;
    std::set<std::string> unplayable_;
    std::string track_;
    bool loop_ = false;
    bool musicStarted_ = false;
    bool musicPaused_ = false;
    bool soundExpected_ = false;
    float musicVolume_ = 1.f;
    float effectsVolume_ = 1.f;
    int nextEffectId_ = 1;
};

}  // namespace hd
