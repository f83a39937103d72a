// Floats as the shortest text that reads back as the very same float ("37.8", not
// "37.799999"). Emscripten's libc++ has no std::to_chars for floating point, so there the
// shortest %.*g that reads back exactly stands in.
#pragma once

#include <string>

namespace hd {

// The shortest form: std::to_chars where the library has it, else shortestFloatTextByPrintf.
std::string shortestFloatText(float value);
// The fewest significant digits (1 to 9) whose %.*g text strtof reads back as value. Built on
// every platform so the stand-in is tested where to_chars can check it.
std::string shortestFloatTextByPrintf(float value);

}  // namespace hd
