// Where the simulator draws its pictures. The drawing backend needs SDL, and SDL with the sixty
// libraries it brings costs a fresh process several times the time of a whole replay, so a run
// that takes no picture must not load it. The simulator asks for the backend at its first
// picture, from one of two providers linked with the program: the backend linked in (tests and
// benchmarks, which draw anyway) or a module loaded at that moment (the simulator and the solver).
#pragma once

#include <memory>

#include "engine/backend/headless/HeadlessBackend.h"

// A headless backend of that size; null, with a logged reason, when none can be had.
std::unique_ptr<hd::HeadlessBackend> makeShotBackend(int width, int height);
