// The browser backend for pages without a fast WebGL: the page canvas's 2D context. It draws
// the engine's quads as the WebGL backend does: each textured quad with one affine mapping as
// one image draw under a transform, so rotation, flips and tiles come for free; any other
// through a clip; tint through a cached multiplied copy of the part of the image drawn; opacity
// as the context's alpha; the blend modes as composite operations. Canvas 2D in software costs
// a fraction of a software WebGL. The page's side is canvas_2d.js. Only built by emscripten.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <unordered_map>

#include "engine/backend/web/PageBackend.h"

namespace hd {

class CanvasBackend : public PageBackend {
public:
    // Null when the canvas (a CSS selector, e.g. "#canvas") gives no 2D context (logged).
    static std::unique_ptr<CanvasBackend> create(const std::string& canvasSelector);
    ~CanvasBackend() override;

    TextureHandle loadTexture(const std::string& path, ImageSize& size) override;
    bool reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) override;
    void freeTexture(TextureHandle h) override;
    void setLinearFilter(TextureHandle h, bool linear) override;
    bool textureIsOpaque(TextureHandle h) const override;
    void beginFrame() override;
    // The canvas keeps its bitmap between frames until it is resized (a new size or density)
    // or its context is lost; until then a frame may repaint only what changed. Not on a canvas
    // the browser draws on the GPU. Module.hdCanvas.paintsInParts says which.
    bool keepsPicture() const override;
    void beginPartialFrame() override;
    // One rectangle at a time: the canvas draws under a clip made of several rectangles far
    // more slowly than under one. A partial frame with no rectangle leaves the canvas untouched,
    // so the browser has no new frame to show.
    void clip(const PixelRect& r, bool covered) override;
    void unclip() override;
    // A picture drawn stretched under the clip is the one drawn whole: the clip only masks.
    bool clipsStretchedCoverExactly() const override { return true; }
    // The canvas draws each picture whole under its clip, which only masks it.
    bool clipsStretchedQuadsExactly() const override { return true; }
    // Every frame drawn whole, as before partial frames: for comparing pictures and costs.
    void setWholeFrames(bool whole) override;
    void drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) override;
    // Writes a frame asked for with saveNextFrame before the browser shows it.
    void endFrame() override;
    // The canvas's drawing buffer in pixels.
    ImageSize surfaceSize() const override;
    // What was drawn since beginFrame, read back from the canvas.
    bool saveFramePng(const std::string& path) override;
    void saveNextFrame(const std::string& path) override { pendingShot_ = path; }
    const char* name() const override { return "canvas"; }
    // True for a desynchronized canvas in memory; one on the GPU waits for the page's frames.
    bool showsFramesByItself() const override { return showsItself_; }

private:
    explicit CanvasBackend(std::string canvasSelector);
    // Decodes path into the page's image for handle h; false when it cannot.
    bool upload(TextureHandle h, const std::string& path, ImageSize& size, bool& opaque);


    struct Image {
        bool linear = true;
        bool opaque = false;
    };
    std::string canvas_;
    std::unordered_map<TextureHandle, Image> images_;
    TextureHandle nextHandle_ = 1;
    bool inFrame_ = false;
    bool wholeFrames_ = false;
    bool onGpu_ = false;        // the browser draws this canvas on the GPU: frames are painted whole
    bool showsItself_ = false;  // desynchronized and in memory
    ImageSize frameSize_;
    std::optional<ImageSize> drawnSize_;  // of the last frame drawn; none before the first
    std::string pendingShot_;
};

}  // namespace hd
