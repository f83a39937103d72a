// A backend with no window, for the simulator and tests. Images are decoded into memory when
// loaded, so their sizes are known without drawing; a frame is drawn with SDL's software
// renderer onto an RGBA surface (960 x 640 unless set) only when the Director renders, which the
// simulator does for a screenshot. Works with SDL_VIDEODRIVER=dummy and no display.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/render/Backend.h"

namespace hd {

class HeadlessBackend : public Backend {
public:
    explicit HeadlessBackend(int width = 960, int height = 640);
    ~HeadlessBackend() override;

    // Changes the surface size; the next frame is drawn at the new size. Virtual so that a
    // program given this backend by a loaded module calls it without linking SDL.
    virtual void setSurfaceSize(int width, int height);

    TextureHandle loadTexture(const std::string& path, ImageSize& size) override;
    bool reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) override;
    void freeTexture(TextureHandle h) override;
    void setLinearFilter(TextureHandle h, bool linear) override;
    bool textureIsOpaque(TextureHandle h) const override;
    void beginFrame() override;
    // Off by default: every frame is drawn whole, as the simulator's pictures are. On, the
    // surface keeps its picture (until its size changes) and frames may repaint only damage.
    void setKeepsPicture(bool keep);
    bool keepsPicture() const override;
    void beginPartialFrame() override;
    void clip(const PixelRect& r, bool covered) override;
    void unclip() override;
    void drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) override;
    void endFrame() override;
    ImageSize surfaceSize() const override;
    // Writes the last frame drawn (a black one if none was); also works after endFrame.
    bool saveFramePng(const std::string& path) override;
    // Why the last saveFramePng failed: the file and the system's reason. Virtual, as
    // setSurfaceSize is, for a program given this backend by the loaded module.
    virtual const std::string& lastSaveProblem() const;

    // A pixel of the last frame drawn as RGBA; false outside the surface or before any frame.
    bool readPixel(int x, int y, uint8_t rgba[4]);
    // The whole last frame, one 0xAARRGGBB word a pixel, rows top-down; false before any frame.
    bool copyFrame(std::vector<uint32_t>& argb);
    int framesDrawn() const;
    std::size_t textureCount() const;

    // Writes an RGBA image (rows top-down, 4 bytes a pixel) as a PNG file: fixtures and tools.
    static bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba);

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace hd
