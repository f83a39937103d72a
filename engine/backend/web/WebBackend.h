// The browser backend: WebGL 1 on the page's canvas. Draws the engine's quads with the same
// blend modes as the SDL backends, decodes images with stb_image, survives a lost and restored
// context, and reads frames back with glReadPixels. Only built by emscripten.
#pragma once

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "engine/backend/web/PageBackend.h"

namespace hd {

class WebBackend : public PageBackend {
public:
    // Null when the canvas (a CSS selector, e.g. "#canvas") has no WebGL (the reason is logged).
    static std::unique_ptr<WebBackend> create(const std::string& canvasSelector);
    ~WebBackend() override;

    TextureHandle loadTexture(const std::string& path, ImageSize& size) override;
    bool reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) override;
    void freeTexture(TextureHandle h) override;
    void setLinearFilter(TextureHandle h, bool linear) override;
    void beginFrame() override;
    void drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) override;
    // Writes a frame asked for with saveNextFrame before the browser shows it.
    void endFrame() override;
    // The canvas's drawing buffer in pixels.
    ImageSize surfaceSize() const override;
    // Reads back what was drawn since beginFrame (the drawing buffer is not kept after a frame).
    bool saveFramePng(const std::string& path) override;
    void saveNextFrame(const std::string& path) override { pendingShot_ = path; }
    bool consumeDeviceLost() override;
    bool contextLost() const override;
    const char* name() const override { return "webgl"; }

private:
    explicit WebBackend(std::string canvasSelector);
    bool makeContext();
    bool makeDeviceObjects();  // program, buffer, white texture: again after a restore
    static int onContextLost(int type, const void* event, void* self);
    static int onContextRestored(int type, const void* event, void* self);

    struct Image {
        unsigned glName = 0;  // 0 after a lost context, until reloadTexture
        bool linear = true;
    };
    unsigned upload(const std::string& path, ImageSize& size, bool linear);

    std::string canvas_;
    intptr_t context_ = 0;
    unsigned program_ = 0, buffer_ = 0, white_ = 0;
    int sizeUniform_ = -1;
    std::unordered_map<TextureHandle, Image> images_;
    TextureHandle nextHandle_ = 1;
    bool inFrame_ = false;
    bool deviceLost_ = false;
    std::string pendingShot_;
    // One corner of a triangle as the vertex shader reads it.
    struct Vertex {
        float x, y;
        uint8_t r, g, b, a;
        float u, v;
    };
    std::vector<Vertex> expanded_;  // the quads as a plain list of triangles, kept between frames
};

}  // namespace hd
