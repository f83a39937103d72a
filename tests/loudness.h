// Loudness of decoded sound as a listener hears it: ITU-R BS.1770 K-weighting (a high shelf
// for the head, a high-pass for the low end) and the mean square over a 400 ms window, as the
// "momentary" loudness meters show. A short effect is judged by its loudest window; a window
// that runs past the end of the sound counts the silence after it, as a player hears a click.
// Channels are summed with weight 1 (left and right), so a mono file played on both speakers
// reads 3 dB above the same file measured as one channel.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

namespace loudness {

// Interleaved float samples at full scale 1.
struct Sound {
    std::vector<float> samples;
    int channels = 2;
    int rate = 44100;
    std::size_t frames() const { return samples.size() / static_cast<std::size_t>(channels); }
};

struct Biquad {
    double b0, b1, b2, a1, a2;
    double z1 = 0, z2 = 0;
    double step(double x) {
        double y = b0 * x + z1;
        z1 = b1 * x - a1 * y + z2;
        z2 = b2 * x - a2 * y;
        return y;
    }
};

// The two K-weighting stages for any rate (the standard gives them at 48 kHz; these are the
// same analogue prototypes through the bilinear transform).
inline Biquad highShelf(int rate) {
    const double f0 = 1681.974450955533, gainDb = 3.999843853973347, q = 0.7071752369554196;
    const double k = std::tan(M_PI * f0 / rate);
    const double vh = std::pow(10.0, gainDb / 20.0), vb = std::pow(vh, 0.4996667741545416);
    const double a0 = 1.0 + k / q + k * k;
    return {(vh + vb * k / q + k * k) / a0, 2.0 * (k * k - vh) / a0, (vh - vb * k / q + k * k) / a0,
            2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}
inline Biquad highPass(int rate) {
    const double f0 = 38.13547087602444, q = 0.5003270373238773;
    const double k = std::tan(M_PI * f0 / rate);
    const double a0 = 1.0 + k / q + k * k;
    return {1.0, -2.0, 1.0, 2.0 * (k * k - 1.0) / a0, (1.0 - k / q + k * k) / a0};
}

inline double lufs(double meanSquare) {
    return meanSquare > 0.0 ? -0.691 + 10.0 * std::log10(meanSquare) : -std::numeric_limits<double>::infinity();
}

// The mean K-weighted power (summed over channels) of each 400 ms window starting every hop
// frames; silence after the end fills the last windows.
inline std::vector<double> windowPowers(const Sound& s, std::size_t hop) {
    const std::size_t frames = s.frames(), window = static_cast<std::size_t>(s.rate) * 2 / 5;
    std::vector<double> power(frames + window, 0.0);
    for (int c = 0; c < s.channels; ++c) {
        Biquad shelf = highShelf(s.rate), pass = highPass(s.rate);
        for (std::size_t i = 0; i < frames; ++i) {
            double y = pass.step(shelf.step(s.samples[i * static_cast<std::size_t>(s.channels) + static_cast<std::size_t>(c)]));
            power[i] += y * y;
        }
    }
    std::vector<double> prefix(power.size() + 1, 0.0);
    for (std::size_t i = 0; i < power.size(); ++i) prefix[i + 1] = prefix[i] + power[i];
    std::vector<double> out;
    for (std::size_t start = 0; start < std::max<std::size_t>(frames, 1); start += hop)
        out.push_back((prefix[start + window] - prefix[start]) / static_cast<double>(window));
    return out;
}

// LUFS of the loudest 400 ms window (stepped every 10 ms): how loud a short effect sounds.
inline double loudestWindow(const Sound& s) {
    std::vector<double> w = windowPowers(s, static_cast<std::size_t>(s.rate) / 100);
    return lufs(*std::max_element(w.begin(), w.end()));
}

// Integrated loudness with the standard's gates (400 ms blocks overlapping by three quarters;
// blocks under -70 LUFS, then those more than 10 LU under the mean of the rest, left out): how
// loud a piece of music sounds as a whole.
inline double integrated(const Sound& s) {
    std::vector<double> blocks = windowPowers(s, static_cast<std::size_t>(s.rate) / 10);
    auto gatedMean = [&](double floorLufs) {
        double sum = 0.0;
        int n = 0;
        for (double b : blocks)
            if (lufs(b) > floorLufs) sum += b, ++n;
        return n ? sum / n : 0.0;
    };
    return lufs(gatedMean(lufs(gatedMean(-70.0)) - 10.0));
}

inline double peak(const Sound& s) {
    float p = 0.f;
    for (float x : s.samples) p = std::max(p, std::fabs(x));
    return p;
}

inline double db(double amplitude) { return 20.0 * std::log10(amplitude); }

}  // namespace loudness
