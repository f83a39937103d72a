#include "engine/platform/MixLimiter.h"

#include <cmath>

namespace hd {

MixLimiter::MixLimiter(int rate, float releaseSeconds, float ceiling)
    : ceiling_(ceiling), recovery_(std::exp(-1.f / (releaseSeconds * static_cast<float>(rate)))) {}

void MixLimiter::process(float* samples, std::size_t frames, int channels) {
    const std::size_t ch = static_cast<std::size_t>(channels);
    for (std::size_t f = 0; f < frames; ++f) {
        float* frame = samples + f * ch;
        float peak = 0.f;
        for (std::size_t c = 0; c < ch; ++c) peak = std::fmax(peak, std::fabs(frame[c]));
        // The shortfall under 1 is kept rather than the gain, whose steps near 1 are too coarse
        // for a slow recovery; once negligible it is 0, and samples pass untouched again.
        shortfall_ *= recovery_;
        if (shortfall_ < kNegligible) shortfall_ = 0.f;
        if (peak * (1.f - shortfall_) > ceiling_) shortfall_ = 1.f - ceiling_ / peak;
        if (shortfall_ != 0.f) {
            const float g = 1.f - shortfall_;
            for (std::size_t c = 0; c < ch; ++c) frame[c] *= g;
        }
    }
}

}  // namespace hd
