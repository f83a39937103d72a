// The largest 3:2 surface that fits a window, centred, with black bars on the two other sides:
// the hosts give the game this surface, so a wide or tall window never stretches the picture.
// The game still fills its own surface exactly.
#pragma once

#include "engine/base/Math.h"

struct Letterbox {
    int x = 0, y = 0;           // top-left corner in the window, in window pixels
    int width = 0, height = 0;  // the game's surface

    // 3:2 (the 960 by 640 design screen) centred in a window of this size. A window without
    // area gives an empty box.
    static Letterbox fit(int windowWidth, int windowHeight);
    // The same box in another pixel grid (a high-density window's drawable is larger than its
    // size in window pixels).
    Letterbox scaled(float sx, float sy) const;
    // A window point (pixels from the top left) as a point of the game's surface (pixels from its
    // top left); points on the bars fall outside 0..width, 0..height.
    hd::Vec2 toSurface(hd::Vec2 window) const;
};
