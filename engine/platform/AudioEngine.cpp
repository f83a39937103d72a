/*
 * Holds the pointer to the engine in use, which falls back to the silent one.
 */
#include "engine/platform/AudioEngine.h"

#include <cmath>

namespace hd {
namespace {
SilentAudioEngine g_silent;
AudioEngine* g_current = &g_silent;
}  // namespace

AudioEngine* AudioEngine::current() { return g_current; }

void AudioEngine::setCurrent(AudioEngine* engine) { g_current = engine ? engine : &g_silent; }

float AudioEngine::clampVolume(float volume) {
    // NaN fails both comparisons, so without its own test it would be returned unchanged.
    if (std::isnan(volume) || volume < 0.f) return 0.f;
    return volume > 1.f ? 1.f : volume;
}

}  // namespace hd
