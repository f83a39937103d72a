/*
 * Turns successive gamepad samples into presses: read compares each one's buttons with the stored
 * last sample and passes the stick through stickStep, then stores the sample for the next call.
 */
#include "common/PadReader.h"

#include <cmath>

namespace {

using Key = GameApplication::MenuKey;
using Input = PadReader::Input;
using Press = PadReader::Press;

// The standard mapping's buttons that mean something here.
struct Meaning {
    int button;
    Input input;
};
constexpr Meaning kMeanings[] = {
    {0, {Press::Tap}},  {1, {Press::Back}},  {2, {Press::Tap}},  {3, {Press::Tap}},
    {8, {Press::Back}}, {9, {Press::Pause}}, {12, {Press::Menu, Key::Up}}, {13, {Press::Menu, Key::Down}},
    {14, {Press::Menu, Key::Left}}, {15, {Press::Menu, Key::Right}},
};

}  // namespace

int PadReader::stickStep(float value, int& held) {
    // Between the thresholds the held side stays: 0.6 gives 1, a following 0.4 gives 0 but is
    // still held, and after 0.2 another 0.6 counts again.
    int now = value > 0.5f ? 1 : value < -0.5f ? -1 : std::fabs(value) < 0.25f ? 0 : held;
    int pushed = now != held && now != 0 ? now : 0;
    held = now;
    return pushed;
}

std::vector<Input> PadReader::read(const Sample& s) {
    std::vector<Input> out;
    if (!seen_) {
        seen_ = true;
        last_ = s;
        // Called only to set the held side, so a stick already pushed gives no step on the next
        // sample.
        stickStep(s.stickX, stickX_);
        stickStep(s.stickY, stickY_);
        return out;
    }
    for (const Meaning& m : kMeanings)
        if (s.down[static_cast<std::size_t>(m.button)] && !last_.down[static_cast<std::size_t>(m.button)]) out.push_back(m.input);
    if (int step = stickStep(s.stickX, stickX_)) out.push_back({Press::Menu, step > 0 ? Key::Right : Key::Left});
    if (int step = stickStep(s.stickY, stickY_)) out.push_back({Press::Menu, step > 0 ? Key::Down : Key::Up});
    last_ = s;
    return out;
}
