/*
 * Works out where the 3:2 surface sits in a window: fit places it in window pixels, scaled carries
 * that box to another pixel grid, and toSurface moves points into it.
 */
#include "common/Letterbox.h"

#include <cmath>

namespace {
constexpr int kAspectW = 3;
constexpr int kAspectH = 2;
}  // namespace

Letterbox Letterbox::fit(int windowWidth, int windowHeight) {
    Letterbox box;
    if (windowWidth <= 0 || windowHeight <= 0) return box;
    // Integer arithmetic: a window that is already 3:2 gets exactly its own size back.
    if (static_cast<long>(windowWidth) * kAspectH > static_cast<long>(windowHeight) * kAspectW) {
        // A wide window: 1920 by 1080 gives 1620 by 1080 with x at 150.
        box.height = windowHeight;
        box.width = static_cast<int>(static_cast<long>(windowHeight) * kAspectW / kAspectH);
    } else {
        box.width = windowWidth;
        box.height = static_cast<int>(static_cast<long>(windowWidth) * kAspectH / kAspectW);
    }
    // An odd leftover pixel goes to the right or bottom bar.
    box.x = (windowWidth - box.width) / 2;
    box.y = (windowHeight - box.height) / 2;
    return box;
}

Letterbox Letterbox::scaled(float sx, float sy) const {
    Letterbox box;
    box.x = static_cast<int>(std::lround(x * sx));
    box.y = static_cast<int>(std::lround(y * sy));
    box.width = static_cast<int>(std::lround(width * sx));
    box.height = static_cast<int>(std::lround(height * sy));
    return box;
}

// Shifts without scaling, so point and box must be in the same pixel grid.
hd::Vec2 Letterbox::toSurface(hd::Vec2 window) const {
    return {window.x - static_cast<float>(x), window.y - static_cast<float>(y)};
}
