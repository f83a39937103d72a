// The page's gamepads, through the browser's Gamepad API: sampled once a frame, each pad's
// presses since the last frame (see PadReader). Pads plugged in or out are followed.
#pragma once

#include <array>
#include <vector>

#include "common/PadReader.h"

class PageGamepads {
public:
    static constexpr int kPads = 4;
    std::vector<PadReader::Input> sample();

private:
    std::array<PadReader, kPads> pads_;
};
