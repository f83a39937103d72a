// A gamepad read by sampling, as the page's Gamepad API gives it: each sample of the buttons
// and the left stick, compared with the last, gives what was pressed since. Buttons are
// numbered as the standard mapping numbers them; any face button is the tap, B and Back are
// Back, Start pauses, the d-pad and the stick move the menus' ring.
#pragma once

#include <array>
#include <vector>

#include "app/GameApplication.h"

class PadReader {
public:
    enum class Press { Tap, Back, Pause, Menu };
    struct Input {
        Press press;
        GameApplication::MenuKey key = GameApplication::MenuKey::Press;  // for Press::Menu
        bool operator==(const Input&) const = default;
    };
    static constexpr int kButtons = 17;
    struct Sample {
        std::array<bool, kButtons> down{};
        float stickX = 0, stickY = 0;  // -1 to 1, y growing downwards
    };

    // What this sample pressed since the last one. A pad seen for the first time presses
    // nothing with the buttons it already holds.
    std::vector<Input> read(const Sample& s);
    void forget() { seen_ = false; }

    // One stick axis: 1 or -1 when it was just pushed past half way that way, else 0; it must
    // come back under a quarter before it counts again, so a stick resting near the edge of
    // its dead zone does not flicker the ring.
    static int stickStep(float value, int& held);

private:
    Sample last_;
    int stickX_ = 0, stickY_ = 0;
    bool seen_ = false;
};
