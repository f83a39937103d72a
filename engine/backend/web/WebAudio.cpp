#include "engine/backend/web/WebAudio.h"

#include <sys/stat.h>

#include "engine/base/Log.h"
#include "engine/render/AssetCatalogue.h"

extern "C" {
// web_audio.js
void hd_audio_init();
void hd_audio_play_music(const char* path, int loop);
void hd_audio_stop_music();
void hd_audio_pause_music();
void hd_audio_resume_music();
void hd_audio_music_volume(float volume);
void hd_audio_play_effect(const char* path);
void hd_audio_stop_effects();
void hd_audio_effects_volume(float volume);
void hd_audio_expect(int on);
}

namespace hd {

WebAudio::WebAudio(std::string resourceRoot) : root_(std::move(resourceRoot)) {
    hd_audio_init();
    // The page's buses start at the headroom, as the desktop's do, before the game sets a volume.
    hd_audio_music_volume(musicGain(1.f));
    hd_audio_effects_volume(effectsGain(1.f));
}

// Sound plays in the page, not in this object, so it has to be stopped explicitly.
WebAudio::~WebAudio() {
    hd_audio_stop_music();
    hd_audio_stop_effects();
}

// Only files that are there are handed to the page; a missing one is reported as the desktop
// reports it and changes nothing.
bool WebAudio::playable(const std::string& file, const char* what) const {
    struct stat st {};
    // A directory or an empty name does not count as there.
    const bool there = !file.empty() && ::stat((root_ + "/" + file).c_str(), &st) == 0 && S_ISREG(st.st_mode);
    // A file still on its way (AssetCatalogue) is played by the page once it has come.
    if (!there && (file.empty() || !AssetCatalogue::isComing(file))) {
        logAssetProblem(file, std::string("cannot play ") + what + ": no such file");
        return false;
    }
    return true;
}

void WebAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!playable(file, "music")) return;
    track_ = file;
    paused_ = false;
    hd_audio_play_music((root_ + "/" + file).c_str(), loop ? 1 : 0);
}

void WebAudio::stopBackgroundMusic() {
    track_.clear();
    paused_ = false;
    hd_audio_stop_music();
}

void WebAudio::pauseBackgroundMusic() {
    // Pausing with no track, or twice, never reaches the page.
    if (track_.empty() || paused_) return;
    paused_ = true;
    hd_audio_pause_music();
}

void WebAudio::resumeBackgroundMusic() {
    if (track_.empty() || !paused_) return;
    paused_ = false;
    hd_audio_resume_music();
}

void WebAudio::setBackgroundMusicVolume(float volume) { hd_audio_music_volume(musicGain(volume)); }

int WebAudio::playEffect(const std::string& file) {
    if (!playable(file, "effect")) return -1;
    // Drops the oldest name first: with 64 kept, the 65th effect pushes out the first. Erasing
    // from the front shifts the rest, which is cheap at this size.
    if (!keepEvery_ && effects_.size() >= kMostKeptEffects) effects_.erase(effects_.begin());
    effects_.push_back(file);
    hd_audio_play_effect((root_ + "/" + file).c_str());
    // Ids start at 1 and are not reused, so -1 can only mean the effect was refused.
    return nextEffectId_++;
}

// Only silences the page; the names already recorded stay for takeEffects.
void WebAudio::stopAllEffects() { hd_audio_stop_effects(); }

void WebAudio::setEffectsVolume(float volume) { hd_audio_effects_volume(effectsGain(volume)); }

void WebAudio::expectSound(bool expected) { hd_audio_expect(expected ? 1 : 0); }

std::vector<std::string> WebAudio::takeEffects() {
    std::vector<std::string> out;
    // Swapping with an empty list hands over the names and clears the member without copying.
    out.swap(effects_);
    return out;
}

// Volumes, the effect id counter and the keep-every setting carry over into the next game.
void WebAudio::reset() {
    stopBackgroundMusic();
    stopAllEffects();
    effects_.clear();
}

}  // namespace hd
