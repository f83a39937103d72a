/*
 * Polls the pads once per call and returns the presses of all of them in one list, in slot order.
 * pads_ holds one PadReader for each slot, which lasts from call to call.
 */
#include "host/web/PageGamepads.h"

#include <emscripten/html5.h>

#include <algorithm>

std::vector<PadReader::Input> PageGamepads::sample() {
    std::vector<PadReader::Input> out;
    if (emscripten_sample_gamepad_data() != EMSCRIPTEN_RESULT_SUCCESS) return out;
    const int count = std::min(emscripten_get_num_gamepads(), kPads);
    // Runs over every slot, not just the first count, so that the reader of a pad that has gone is
    // told to forget it.
    for (int i = 0; i < kPads; ++i) {
        EmscriptenGamepadEvent pad;
        if (i >= count || emscripten_get_gamepad_status(i, &pad) != EMSCRIPTEN_RESULT_SUCCESS || !pad.connected) {
            pads_[static_cast<std::size_t>(i)].forget();
            continue;
        }
        PadReader::Sample s;
        for (int b = 0; b < std::min(pad.numButtons, PadReader::kButtons); ++b) s.down[static_cast<std::size_t>(b)] = pad.digitalButton[b];
        if (pad.numAxes >= 2) {
            s.stickX = static_cast<float>(pad.axis[0]);
            s.stickY = static_cast<float>(pad.axis[1]);
        }
        auto presses = pads_[static_cast<std::size_t>(i)].read(s);
        out.insert(out.end(), presses.begin(), presses.end());
    }
    return out;
}
