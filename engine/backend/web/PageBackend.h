// What the web host asks of a drawing backend on the page's canvas, beyond the engine's
// Backend: a frame saved as the browser shows it, and whether the canvas can draw now.
// WebBackend (WebGL) and CanvasBackend (the 2D canvas) are the two.
#pragma once

#include <string>

#include "engine/render/Backend.h"

namespace hd {

class PageBackend : public Backend {
public:
    // The frame after the next one drawn is written to path (memory file system).
    virtual void saveNextFrame(const std::string& path) = 0;
    // While the context is lost nothing is drawn; the host skips its frames.
    virtual bool contextLost() const { return false; }
    // Draws every frame whole even where the backend could repaint only what changed.
    virtual void setWholeFrames(bool) {}
    // Whether the browser shows what is drawn on the canvas as soon as it is drawn (a
    // desynchronized canvas in memory), so the frames need no animation frame of the page's.
    virtual bool showsFramesByItself() const { return false; }
    // "webgl" or "canvas", for the page's report.
    virtual const char* name() const = 0;
};

}  // namespace hd
