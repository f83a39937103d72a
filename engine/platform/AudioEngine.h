// The audio engine the game plays through: one looped background track at a time and any
// number of short effects. The host or the simulator installs the real one; until then a
// silent engine takes every call and does nothing.
#pragma once

#include <string>

namespace hd {

class AudioEngine {
public:
    virtual ~AudioEngine() = default;

    // Starts file as the background track, replacing any track playing (loop: forever, else once).
    // A file that cannot be played is reported by the engine and leaves the current track alone.
    virtual void playBackgroundMusic(const std::string& file, bool loop) = 0;
    virtual void stopBackgroundMusic() = 0;                   // stops and forgets the track
    virtual void pauseBackgroundMusic() = 0;                  // holds the track where it is
    virtual void resumeBackgroundMusic() = 0;                 // goes on from where it paused
    virtual void setBackgroundMusicVolume(float volume) = 0;  // 0 to 1, clamped
    virtual bool isBackgroundMusicPlaying() const = 0;        // started, not stopped, not paused

    // Plays file once; returns an id for the effect, or -1 when it could not be played.
    virtual int playEffect(const std::string& file) = 0;
    virtual void stopAllEffects() = 0;
    virtual void setEffectsVolume(float volume) = 0;  // 0 to 1, clamped

    // Whether the game means to play sound (a sound switch is on). An engine whose audio device
    // costs while it runs may hold it back until then; a play call sounds whatever this says.
    virtual void expectSound(bool /*expected*/) {}

    // The engine in use; never null (the silent engine when none is installed).
    static AudioEngine* current();
    // Installs engine (not owned; it must outlive its use), or the silent engine for nullptr.
    static void setCurrent(AudioEngine* engine);

    // Volumes outside 0..1 (and NaN) are brought into range the same way by every engine.
    static float clampVolume(float volume);

    // Headroom: every engine plays a bus at its volume times the bus's gain, so that the track
    // and two effects at their loudest (the sound files' peaks are set where they are made) sum
    // to less than full scale and nothing clips. Both are whole steps of 1/128, the desktop
    // mixer's volume scale, so every backend applies exactly the same gains.
    static constexpr float kMusicBusGain = 76 / 128.f;
    static constexpr float kEffectsBusGain = 76 / 128.f;
    static float musicGain(float volume) { return clampVolume(volume) * kMusicBusGain; }
    static float effectsGain(float volume) { return clampVolume(volume) * kEffectsBusGain; }
};

// Takes every call and plays nothing: the game on a machine without sound.
class SilentAudioEngine : public AudioEngine {
public:
    void playBackgroundMusic(const std::string&, bool) override {}
    void stopBackgroundMusic() override {}
    void pauseBackgroundMusic() override {}
    void resumeBackgroundMusic() override {}
    void setBackgroundMusicVolume(float) override {}
    bool isBackgroundMusicPlaying() const override { return false; }
    int playEffect(const std::string&) override { return -1; }
    void stopAllEffects() override {}
    void setEffectsVolume(float) override {}
};

}  // namespace hd
