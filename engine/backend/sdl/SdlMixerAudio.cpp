#include "engine/backend/sdl/SdlMixerAudio.h"

#include <dlfcn.h>

#include <cmath>
#include <cstring>

#include <SDL.h>
#include <SDL_mixer.h>

#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/platform/MixLimiter.h"
#include "engine/render/FileUtils.h"

namespace hd {

namespace {

extern "C" void silentAlsaError(const char*, int, const char*, int, const char*, ...) {}

// With no sound card, ALSA writes a dozen lines of its own to stderr while SDL looks for a
// device; the one line logged below says all a player needs. SDL loads libasound itself, so
// this reaches the same copy; without ALSA there is nothing to quiet.
void quietAlsa() {
    static void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_GLOBAL);  // kept for SDL's use
    if (!alsa) return;
    using ErrorHandler = void (*)(const char*, int, const char*, int, const char*, ...);
    using SetErrorHandler = int (*)(ErrorHandler);
    void* symbol = dlsym(alsa, "snd_lib_error_set_handler");
    if (!symbol) return;
    SetErrorHandler setHandler = nullptr;
    std::memcpy(&setHandler, &symbol, sizeof setHandler);  // object to function pointer, as dlsym needs
    setHandler(&silentAlsaError);
}

// A bus's gain (volume and headroom) on the mixer's 0..128 scale.
int mixVolume(float gain) { return static_cast<int>(std::lround(gain * MIX_MAX_VOLUME)); }

// The mixer's last stage, used on the audio thread only.
struct Limiting {
    MixLimiter limiter;
    int channels;
};

// Called by the mixer on its audio thread with the whole mix. The mixer sums float channels
// without clamping, so what passes full scale here can still be brought back.
void limitMix(void* limiting, Uint8* stream, int bytes) {
    auto* l = static_cast<Limiting*>(limiting);
    const std::size_t frames = static_cast<std::size_t>(bytes) / sizeof(float) / static_cast<std::size_t>(l->channels);
    l->limiter.process(reinterpret_cast<float*>(stream), frames, l->channels);
}
}  // namespace

struct SdlMixerAudio::Impl {
    Mix_Music* music = nullptr;
    // SDL_mixer streams the track from these while it plays (held by pointer, so the buffer
    // never moves).
    std::unique_ptr<std::string> musicBytes;
    // A file that failed to load stays here as nullptr, so it is reported once, not every play.
    std::map<std::string, Mix_Chunk*> chunks;
    // Absent when the mix is not float.
    std::optional<Limiting> limiting;
};

SdlMixerAudio::SdlMixerAudio(std::string resourceRoot)
    : root_(std::move(resourceRoot)), impl_(std::make_unique<Impl>()) {
    quietAlsa();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        logLine(std::string("audio: no audio device (") + SDL_GetError() + "); the game runs silent");
        return;
    }
    Mix_Init(MIX_INIT_MP3);
    // Float, so that the sum of the music and the effects keeps what passes full scale for the
    // limiter to bring back (16-bit channels are clamped as they are summed); SDL converts to
    // whatever the device plays.
    if (Mix_OpenAudio(MIX_DEFAULT_FREQUENCY, AUDIO_F32SYS, 2, 1024) != 0) {
        logLine(std::string("audio: no audio device (") + Mix_GetError() + "); the game runs silent");
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return;
    }
    Mix_AllocateChannels(16);
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) && format == AUDIO_F32SYS && channels > 0)
        Mix_SetPostMix(&limitMix, &impl_->limiting.emplace(Limiting{MixLimiter(rate), channels}));
    // The mixer starts every bus at full scale; the headroom holds before the game sets a volume.
    Mix_VolumeMusic(mixVolume(musicGain(1.f)));
    Mix_Volume(-1, mixVolume(effectsGain(1.f)));
    open_ = true;
}

SdlMixerAudio::~SdlMixerAudio() {
    if (!open_) return;
    Mix_SetPostMix(nullptr, nullptr);  // before the limiter goes with impl_
    Mix_HaltMusic();
    Mix_HaltChannel(-1);
    if (impl_->music) Mix_FreeMusic(impl_->music);
    for (auto& [name, chunk] : impl_->chunks)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

// A sound file goes through the check every asset gets: a regular file (a FIFO there would
// block the game for ever), at most FileUtils::kMostAssetBytes (a gigabyte WAV stalled it).
std::optional<std::string> SdlMixerAudio::readSound(const std::string& file, const char* what) const {
    FileBytes read = readRegularFile(resolve(file), FileUtils::kMostAssetBytes);
    if (!read.bytes) logAssetProblem(file, std::string("cannot play ") + what + ": the file " + read.problem);
    return std::move(read.bytes);
}

std::string SdlMixerAudio::resolve(const std::string& file) const {
    if (root_.empty() || (!file.empty() && file.front() == '/')) return file;
    return root_ + "/" + file;
}

void SdlMixerAudio::playBackgroundMusic(const std::string& file, bool loop) {
    if (!open_) return;
    // Load first: a track that cannot be played must not stop the one that is playing.
    std::optional<std::string> read = readSound(file, "music");
    if (!read) return;
    auto bytes = std::make_unique<std::string>(std::move(*read));
    Mix_Music* next = Mix_LoadMUS_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
    if (!next) {
        logAssetProblem(file, std::string("cannot play music: ") + Mix_GetError());
        return;
    }
    if (Mix_PlayMusic(next, loop ? -1 : 1) != 0) {
        logAssetProblem(file, std::string("cannot play music: ") + Mix_GetError());
        Mix_FreeMusic(next);
        return;
    }
    // Mix_PlayMusic has already halted the old track, so it can go, and its bytes with it.
    if (impl_->music) Mix_FreeMusic(impl_->music);
    impl_->music = next;
    impl_->musicBytes = std::move(bytes);
}

void SdlMixerAudio::stopBackgroundMusic() {
    if (!open_) return;
    Mix_HaltMusic();
    if (impl_->music) Mix_FreeMusic(impl_->music);
    impl_->music = nullptr;
    impl_->musicBytes.reset();
}

void SdlMixerAudio::pauseBackgroundMusic() {
    if (open_) Mix_PauseMusic();
}

void SdlMixerAudio::resumeBackgroundMusic() {
    if (open_) Mix_ResumeMusic();
}

void SdlMixerAudio::setBackgroundMusicVolume(float volume) {
    if (open_) Mix_VolumeMusic(mixVolume(musicGain(volume)));
}

bool SdlMixerAudio::isBackgroundMusicPlaying() const {
    return open_ && Mix_PlayingMusic() && !Mix_PausedMusic();
}

int SdlMixerAudio::playEffect(const std::string& file) {
    if (!open_) return -1;
    auto it = impl_->chunks.find(file);
    if (it == impl_->chunks.end()) {
        Mix_Chunk* chunk = nullptr;
        if (std::optional<std::string> bytes = readSound(file, "effect")) {
            // Decoded at once: the bytes are not needed after.
            chunk = Mix_LoadWAV_RW(SDL_RWFromConstMem(bytes->data(), static_cast<int>(bytes->size())), 1);
            if (!chunk) logAssetProblem(file, std::string("cannot play effect: ") + Mix_GetError());
        }
        it = impl_->chunks.emplace(file, chunk).first;
    }
    if (!it->second) return -1;
    // -1 here only means every channel is busy: the effect is dropped, the asset is fine.
    return Mix_PlayChannel(-1, it->second, 0);
}

void SdlMixerAudio::stopAllEffects() {
    if (open_) Mix_HaltChannel(-1);
}

void SdlMixerAudio::setEffectsVolume(float volume) {
    if (open_) Mix_Volume(-1, mixVolume(effectsGain(volume)));
}

}  // namespace hd
