// A gamepad read by samples, as the page's Gamepad API gives it: presses come from the edges,
// a pad first seen with a button held presses nothing, and the stick moves the ring once per
// push.
#include <gtest/gtest.h>

#include <vector>

#include "common/PadReader.h"

namespace {

using Key = GameApplication::MenuKey;
using Input = PadReader::Input;
using Press = PadReader::Press;

PadReader::Sample held(std::initializer_list<int> buttons, float x = 0, float y = 0) {
    PadReader::Sample s;
    for (int b : buttons) s.down[static_cast<std::size_t>(b)] = true;
    s.stickX = x;
    s.stickY = y;
    return s;
}

TEST(PadReader, PressesComeFromTheEdgesOfTheButtons) {
    struct Case {
        const char* name;
        std::vector<PadReader::Sample> samples;
        std::vector<Input> pressed;  // over all samples after the first
    };
    const Case cases[] = {
        {"A pressed and held", {held({}), held({0}), held({0}), held({0})}, {{Press::Tap}}},
        {"A twice", {held({}), held({0}), held({}), held({0})}, {{Press::Tap}, {Press::Tap}}},
        {"B is Back, Start pauses", {held({}), held({1}), held({9})}, {{Press::Back}, {Press::Pause}}},
        {"the d-pad", {held({}), held({12}), held({13}), held({14}), held({15})},
         {{Press::Menu, Key::Up}, {Press::Menu, Key::Down}, {Press::Menu, Key::Left}, {Press::Menu, Key::Right}}},
        {"a pad first seen holding A", {held({0}), held({0})}, {}},
        {"triggers and shoulders mean nothing", {held({}), held({4, 5, 6, 7})}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PadReader pad;
        std::vector<Input> got;
        for (const auto& s : c.samples) {
            auto presses = pad.read(s);
            got.insert(got.end(), presses.begin(), presses.end());
        }
        EXPECT_EQ(got, c.pressed);
    }
}

TEST(PadReader, TheStickMovesOncePerPushAndNeedsToComeBackBeforeTheNext) {
    PadReader pad;
    std::vector<Input> got;
    // Pushed down, wavering near the edge, back to the middle, pushed down again, then left.
    for (float y : {0.f, 0.6f, 0.45f, 0.7f, 0.3f, 0.55f, 0.1f, 0.9f}) {
        auto presses = pad.read(held({}, 0, y));
        got.insert(got.end(), presses.begin(), presses.end());
    }
    auto presses = pad.read(held({}, -0.8f, 0));
    got.insert(got.end(), presses.begin(), presses.end());
    const std::vector<Input> want = {{Press::Menu, Key::Down}, {Press::Menu, Key::Down}, {Press::Menu, Key::Left}};
    EXPECT_EQ(got, want);
}

}  // namespace
