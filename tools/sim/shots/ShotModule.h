// The one entry of the drawing module: a new headless backend, owned by the caller.
#pragma once

#include "engine/backend/headless/HeadlessBackend.h"

using ShotModuleEntry = hd::HeadlessBackend* (*)(int width, int height);
inline constexpr const char* kShotModuleEntry = "hopdash_make_shot_backend";
