#include "common/FramePacer.h"

#include <algorithm>
#include <cmath>

double FramePacer::snapped(double seconds) const {
    if (period_ <= 0 || !started_) return seconds;
    double frames = std::round((seconds - last_) / period_);
    double onGrid = last_ + frames * period_;
    return frames >= 1 && std::abs(seconds - onGrid) < period_ / 4 ? onGrid : seconds;
}

int FramePacer::stepsFor(double seconds) {
    double now = snapped(seconds);
    double elapsed = started_ ? std::max(0.0, now - last_) : 0.0;
    started_ = true;
    last_ = now;
    owed_ += elapsed;
    int steps = 0;
    // A tiny tolerance: frame times added up in floating point land a hair short of a step.
    while (owed_ >= kStep - 1e-9 && steps < kMaxStepsPerFrame) {
        owed_ = std::max(0.0, owed_ - kStep);
        ++steps;
    }
    // After a stall (a dragged window, a debugger) the time still owed is dropped rather than
    // caught up: the game only ever moves in whole fixed steps, so it stays deterministic, and a
    // slow frame cannot make the next one slower still (no spiral of death).
    if (owed_ >= kStep) owed_ = std::fmod(owed_, kStep);
    return steps;
}

float FramePacer::stepBlend() const { return static_cast<float>(std::clamp(owed_ / kStep, 0.0, 1.0)); }

double FramePacer::waitBeforeNextFrame(double frameStart, double now, double period) {
    const double spent = now - frameStart;
    if (!(spent >= 0)) return 0;  // the clock went back: the frame's time is not known
    return std::clamp(period - spent, 0.0, std::max(0.0, period));
}
