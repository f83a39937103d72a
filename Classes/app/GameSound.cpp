/*
 * Gates every music and effect request on two switches that are mirrored in the settings store.
 * The constructor loads the switches, the play methods check them before calling the audio engine,
 * and each change is stored, flushed and then reported through tellEngine. currentMusic_ remembers
 * the track that was asked for last, so scenes can request their music again without restarting
 * it.
 */
#include "Classes/app/GameSound.h"

#include "engine/platform/AudioEngine.h"
#include "engine/platform/SettingsStore.h"

namespace {
GameSound* g_sound = nullptr;
constexpr const char* kMusicKey = "keyGameSoundMusic";
constexpr const char* kEffectKey = "keyGameSoundEffect";
}  // namespace

GameSound* GameSound::sharedGameSound() {
    if (!g_sound) g_sound = new GameSound();  // the first reference stays with the singleton
    return g_sound;
}

void GameSound::purge() {
    if (g_sound) g_sound->release();
    g_sound = nullptr;
}

GameSound::GameSound() {
    auto& store = hd::SettingsStore::instance();
    // A missing key reads as off, so a fresh store is silent until enable or unMute runs.
    musicOn_ = store.getBoolForKey(kMusicKey, false);
    effectsOn_ = store.getBoolForKey(kEffectKey, false);
    tellEngine();
}

// The browser's audio device costs CPU for as long as it runs, sounding or not, so the engine
// hears when neither switch is on.
void GameSound::tellEngine() { hd::AudioEngine::current()->expectSound(musicOn_ || effectsOn_); }

void GameSound::playMusicBackground(const std::string& file) {
    // A request dropped because music is off is not remembered, so the same file can still start
    // once music is on.
    if (!musicOn_ || file == currentMusic_) return;
    currentMusic_ = file;
    hd::AudioEngine::current()->playBackgroundMusic(file, true);
}

void GameSound::playEffectSound(const std::string& file) {
    if (effectsOn_) hd::AudioEngine::current()->playEffect(file);
}

void GameSound::setEffectEnable(bool on) {
    effectsOn_ = on;
    if (!on) hd::AudioEngine::current()->stopAllEffects();
    auto& store = hd::SettingsStore::instance();
    store.setBoolForKey(kEffectKey, on);
    store.flush();
    tellEngine();
}

void GameSound::setMusicEnable(bool on) {
    musicOn_ = on;
    if (!on) hd::AudioEngine::current()->stopBackgroundMusic();
    // Without this, asking for the same file after off and on would match the old name and stay
    // silent.
    currentMusic_.clear();
    auto& store = hd::SettingsStore::instance();
    store.setBoolForKey(kMusicKey, on);
    store.flush();
    tellEngine();
}

void GameSound::enable() {
    musicOn_ = true;
    effectsOn_ = true;
    setMusicVolume(1.f);
    setEffectVolume(1.f);
    save();
}

// Unlike enable, this leaves both volumes as they are.
void GameSound::unMute() {
    musicOn_ = true;
    effectsOn_ = true;
    save();
}

void GameSound::setMusicVolume(float volume) {
    hd::AudioEngine::current()->setBackgroundMusicVolume(volume);
}

void GameSound::setEffectVolume(float volume) { hd::AudioEngine::current()->setEffectsVolume(volume); }

void GameSound::save() {
    auto& store = hd::SettingsStore::instance();
    store.setBoolForKey(kMusicKey, musicOn_);
    store.setBoolForKey(kEffectKey, effectsOn_);
    store.flush();
    tellEngine();
}
