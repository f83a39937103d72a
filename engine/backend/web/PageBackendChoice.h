// Which backend draws the page: WebGL where the browser has a fast one, else the 2D canvas.
// A WebGL that is missing, that the browser says has a major performance caveat, or whose
// unmasked renderer is a software rasterizer (SwiftShader, llvmpipe...) costs many times what
// the 2D canvas does for the same picture, so the canvas draws then. `?renderer=` forces either.
#pragma once

#include <memory>
#include <string>

#include "engine/backend/web/PageBackend.h"

namespace hd {

enum class PageRenderer { Auto, WebGL, Canvas };

// "webgl", "canvas" or "auto"/"" ; false for anything else.
bool parsePageRenderer(const std::string& text, PageRenderer& out);

// The backend for the canvas (a CSS selector), or null when neither can draw on it (logged).
// The choice and its reason go to the log and to the page's Module.hdRenderer
// ({name, reason}), for the page's tests and figures.
std::unique_ptr<PageBackend> createPageBackend(const std::string& canvasSelector, PageRenderer wanted);

}  // namespace hd
