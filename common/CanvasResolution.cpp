#include "common/CanvasResolution.h"

#include <algorithm>
#include <cmath>

namespace {
constexpr double kDesignWidth = 960, kDesignHeight = 640;
}

bool parseCanvasResolution(const std::string& text, CanvasResolution& out) {
    if (text == "art") out = CanvasResolution::Art;
    else if (text == "screen") out = CanvasResolution::Screen;
    else return false;
    return true;
}

CanvasBuffer chooseCanvasBuffer(double cssWidth, double cssHeight, double pixelRatio, CanvasResolution mode,
                                bool lowered) {
    CanvasBuffer b;
    if (!(cssWidth > 0) || !(cssHeight > 0)) return b;
    if (!(pixelRatio > 0)) pixelRatio = 1;
    // Screen pixels a design unit, where the design screen fits the canvas.
    const double fit = std::min(cssWidth / kDesignWidth, cssHeight / kDesignHeight);
    const double screenScale = fit * pixelRatio;
    // The density is chosen from the screen, before any picture is read: the home menu's are read
    // once, at the density drawn. Lowering keeps them (reading them again would stall the game).
    b.density = screenScale >= 1.5 ? 2.f : 1.f;
    double scale = screenScale;  // buffer pixels a design unit
    if (mode == CanvasResolution::Art) {
        // Below the 1x art the screen's pixels are already fewer than the art's: kept.
        if (screenScale > 1) scale = lowered ? 1.0 : b.density;
    }
    b.width = std::max(1, static_cast<int>(std::lround(cssWidth / fit * scale)));
    b.height = std::max(1, static_cast<int>(std::lround(cssHeight / fit * scale)));
    return b;
}

bool FrameBudget::frame(double sinceLastMs, double workMs) {
    // The first frame, or a stall: the window starts again after it. Long gaps one after another
    // are no stall but a machine that slow (a cheap phone under a big canvas): late frames.
    if (!(sinceLastMs >= 0)) {
        restart();
        return false;
    }
    if (sinceLastMs > kStallMs) {
        if (++longGaps_ < kLongGapsForSlow) {
            restart();
            return false;
        }
        settle_ = 0;
    } else {
        longGaps_ = 0;
    }
    if (settle_ > 0) {
        --settle_;
        return false;
    }
    const bool late = sinceLastMs > kLateMs || workMs > kPeriodMs;
    if (sinceRaise_ >= 0 && ++sinceRaise_ > 3 * kWindow) sinceRaise_ = -1;
    if (!lowered_) {
        ++frames_;
        if (late) ++late_;
        if (late_ >= kLateToLower) {
            lowered_ = true;
            // Late again soon after a raise: the room seen at the lower resolution was not enough.
            if (sinceRaise_ >= 0) wait_ = std::min(kLongestWait, wait_ * 2);
            sinceRaise_ = -1;
            frames_ = late_ = onTime_ = 0;
            return true;
        }
        if (frames_ >= kWindow) frames_ = late_ = 0;
        return false;
    }
    // Room for the full resolution: frames on time for a while, each one's own work a small part
    // of its period (at the full resolution it paints up to four times the pixels). A late or
    // busy frame starts the count again.
    if (late || workMs > kPeriodMs / 4) {
        onTime_ = 0;
        return false;
    }
    if (++onTime_ < wait_) return false;
    lowered_ = false;
    sinceRaise_ = 0;
    frames_ = late_ = onTime_ = 0;
    return true;
}

void FrameBudget::restart() {
    settle_ = kSettle;
    frames_ = late_ = onTime_ = 0;
}
