/*
 * Turns a float into text, through std::to_chars or, under Emscripten, by trying more digits until
 * strtof gives the value back.
 */
#include "engine/base/FloatText.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#ifndef __EMSCRIPTEN__
#include <charconv>
#endif

namespace hd {

std::string shortestFloatTextByPrintf(float value) {
    char buf[48];
    // NaN never equals itself, so the loop's test could not succeed for it.
    if (!std::isfinite(value)) {
        std::snprintf(buf, sizeof buf, "%g", static_cast<double>(value));
        return buf;
    }
    // Nine significant digits always read back exactly (FLT_DECIMAL_DIG), so the loop ends.
    for (int digits = 1; digits <= 9; ++digits) {
        // For 37.8f the tries are "4e+01", "38" and "37.8", which matches.
        std::snprintf(buf, sizeof buf, "%.*g", digits, static_cast<double>(value));
        if (std::strtof(buf, nullptr) == value) break;
    }
    return buf;
}

std::string shortestFloatText(float value) {
#ifdef __EMSCRIPTEN__
    return shortestFloatTextByPrintf(value);
#else
    char buf[48];
    auto res = std::to_chars(buf, buf + sizeof buf, value);
    return std::string(buf, res.ptr);
#endif
}

}  // namespace hd
