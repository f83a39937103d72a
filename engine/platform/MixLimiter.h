// The last stage of a mix: a peak limiter that keeps every sample within full scale. The gain
// drops at once to what holds the loudest channel of a frame at the ceiling, then recovers
// towards 1 with the release time. While the gain is 1 samples pass untouched, so with the
// buses' headroom (AudioEngine) it sits idle unless three or more loud sounds peak together;
// then it ducks the mix for a moment instead of clipping it.
#pragma once

#include <cstddef>

namespace hd {

class MixLimiter {
public:
    MixLimiter(int rate, float releaseSeconds = 0.08f, float ceiling = 1.f);

    // Limits frames of interleaved samples in place; the gain carries from one call to the
    // next, so the result does not depend on how the stream is cut into calls.
    void process(float* samples, std::size_t frames, int channels);
    float gain() const { return 1.f - shortfall_; }

private:
    static constexpr float kNegligible = 1e-6f;  // -0.00001 dB
    float ceiling_;
    float recovery_;  // what is left of the shortfall after one frame
    float shortfall_ = 0.f;
};

}  // namespace hd
