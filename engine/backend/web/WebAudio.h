// The audio engine over Web Audio (web_audio.js). What the game asks (is the music playing,
// which track) is answered from the state kept here, never from the browser, so it is the same
// at once and in every browser; the page plays what this state says.
#pragma once

#include <string>
#include <vector>

#include "engine/platform/AudioEngine.h"

namespace hd {

class WebAudio : public AudioEngine {
public:
    // File names given later are looked up under resourceRoot in the page's file system.
    explicit WebAudio(std::string resourceRoot);
    ~WebAudio() override;
    WebAudio(const WebAudio&) = delete;
    WebAudio& operator=(const WebAudio&) = delete;

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override { return !track_.empty() && !paused_; }

    // Each effect file is decoded on first use and kept for the page's life.
    int playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;
    // Until a switch is on the page makes no audio context, and holds it while none is.
    void expectSound(bool expected) override;

    // The track started last and not stopped since ("" when none), and whether it is paused.
    const std::string& musicTrack() const { return track_; }
    bool musicPaused() const { return paused_; }
    // Effect files played since the last call, in order; the list is emptied. Only the last
    // kMostKeptEffects are kept, since a page that nobody asks would grow it for ever, unless
    // keepEveryEffect is on (a replay run, whose caller asks once at the end).
    std::vector<std::string> takeEffects();
    static constexpr std::size_t kMostKeptEffects = 64;
    void keepEveryEffect(bool on) { keepEvery_ = on; }

    // Back to no track and no effects heard (a replay starts a fresh game in the page).
    void reset();

private:
    bool playable(const std::string& file, const char* what) const;

    std::string root_;
    std::string track_;
    bool paused_ = false;
    int nextEffectId_ = 1;
    std::vector<std::string> effects_;
    bool keepEvery_ = false;
};

}  // namespace hd
