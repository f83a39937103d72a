// The audio engine over SDL_mixer: the desktop host's real sound. Without an audio device the
// game runs silent (one logged line, every call a no-op).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "engine/platform/AudioEngine.h"

namespace hd {

class SdlMixerAudio : public AudioEngine {
public:
    // Opens the audio device. File names given later are looked up under resourceRoot.
    explicit SdlMixerAudio(std::string resourceRoot);
    ~SdlMixerAudio() override;
    SdlMixerAudio(const SdlMixerAudio&) = delete;
    SdlMixerAudio& operator=(const SdlMixerAudio&) = delete;

    // False when no audio device could be opened and everything is a no-op.
    bool hasDevice() const { return open_; }

    void playBackgroundMusic(const std::string& file, bool loop) override;
    void stopBackgroundMusic() override;
    void pauseBackgroundMusic() override;
    void resumeBackgroundMusic() override;
    void setBackgroundMusicVolume(float volume) override;
    bool isBackgroundMusicPlaying() const override;

    // Each effect file is loaded on first use and kept until shutdown.
    int playEffect(const std::string& file) override;
    void stopAllEffects() override;
    void setEffectsVolume(float volume) override;

private:
    struct Impl;
    std::string resolve(const std::string& file) const;
    // The file's bytes when it passes the asset checks; else logged once, as a missing asset.
    std::optional<std::string> readSound(const std::string& file, const char* what) const;

    std::string root_;
    bool open_ = false;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hd
