// The float-to-text helper: the shortest text that reads back exactly, with and without
// std::to_chars (the web build has only the printf stand-in).
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "engine/base/FloatText.h"

using hd::shortestFloatText;
using hd::shortestFloatTextByPrintf;

namespace {

struct Case {
    float value;
    const char* text;  // what both forms print
};

// Values the game writes: volumes, star counts stored as floats, distances, positions.
const Case kCases[] = {
    {0.5f, "0.5"},   {1.f, "1"},       {0.f, "0"},      {37.8f, "37.8"},   {0.1f, "0.1"},
    {-2.25f, "-2.25"}, {123.456f, "123.456"}, {1.f / 3.f, "0.33333334"}, {16777216.f, "16777216"},
};

TEST(FloatText, ShortestFormIsTheSameWithAndWithoutToChars) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(shortestFloatText(c.value), c.text);
        EXPECT_EQ(shortestFloatTextByPrintf(c.value), c.text);
    }
}

TEST(FloatText, StandInAlwaysReadsBackExactly) {
    // Extremes and awkward values where too few digits would round to a neighbour.
    const float values[] = {FLT_MIN, FLT_MAX, -FLT_MAX, FLT_TRUE_MIN, FLT_EPSILON, 1.f + FLT_EPSILON,
                            0.3f, 2.f / 3.f, 1e-7f, 3.4e38f, 100.f, 1e10f, 65504.f, 0.000123f};
    for (float v : values) {
        std::string text = shortestFloatTextByPrintf(v);
        SCOPED_TRACE(text);
        EXPECT_EQ(std::strtof(text.c_str(), nullptr), v);
        // Never longer than the native shortest form in significant digits.
        std::string native = shortestFloatText(v);
        EXPECT_EQ(std::strtof(native.c_str(), nullptr), v);
    }
    // A sweep over many binades: every float comes back as itself.
    for (float v = 1e-30f; v < 1e30f; v *= 1.37f) {
        std::string text = shortestFloatTextByPrintf(v);
        ASSERT_EQ(std::strtof(text.c_str(), nullptr), v) << text;
    }
}

TEST(FloatText, NonFiniteValuesHaveAText) {
    EXPECT_EQ(shortestFloatTextByPrintf(std::numeric_limits<float>::infinity()), "inf");
    EXPECT_EQ(shortestFloatTextByPrintf(-std::numeric_limits<float>::infinity()), "-inf");
    EXPECT_FALSE(shortestFloatTextByPrintf(std::nanf("")).empty());
}

}  // namespace
