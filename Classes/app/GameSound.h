// The one way the game plays music and effects: remembers the two switches in the settings
// store, drops every request whose switch is off, and never restarts the track already playing.
#pragma once

#include <string>

#include "engine/base/Ref.h"

class GameSound : public hd::Ref {
public:
    // The service, created on first use (reading both switches from the store).
    static GameSound* sharedGameSound();
    // Drops the service so the next sharedGameSound() reads the store again. The tests and the
    // simulator restart the game many times in one process; a real run never calls it.
    static void purge();

    // Starts file as the looped background track, unless music is off or file is already the
    // track this service started.
    void playMusicBackground(const std::string& file);
    // Plays file once if effects are on.
    void playEffectSound(const std::string& file);

    // Switches effects; off also stops every effect that is sounding. Stored and flushed.
    void setEffectEnable(bool on);
    // Switches music; off also stops the track. Either way the track is forgotten, so the next
    // playMusicBackground starts it from the beginning. Stored and flushed. Switching on plays
    // nothing by itself.
    void setMusicEnable(bool on);

    // Both switches on at full volume, saved: the very first home menu.
    void enable();
    // Both switches on, saved: every home menu.
    void unMute();
    void setMusicVolume(float volume);
    void setEffectVolume(float volume);
    // Stores both switches and flushes the store.
    void save();

    bool musicOn() const { return musicOn_; }
    bool effectsOn() const { return effectsOn_; }
    // The track this service started and has not forgotten, "" when none.
    const std::string& currentMusic() const { return currentMusic_; }

private:
    GameSound();
    void tellEngine();

    // A copy, not the caller's pointer: the caller's text may not live as long as the service.
    std::string currentMusic_;
    bool musicOn_ = false;
    bool effectsOn_ = false;
};
