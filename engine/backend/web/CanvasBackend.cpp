/*
 * Draws textured quads on a page canvas by handing each operation to C functions that the page's
 * script provides, while this side keeps the state that decides whether an operation goes through.
 * Images are read, checked and decoded here, passed over as RGBA bytes and from then on known by a
 * handle. A frame opens with beginFrame, or with beginPartialFrame once keepsPicture has said yes;
 * clips and quads are passed on only while it is open, and endFrame closes it. The size recorded
 * at endFrame is what the next keepsPicture compares with the canvas.
 */
#include "engine/backend/web/CanvasBackend.h"

#include <stb/stb_image.h>
#include <stb/stb_image_write.h>

#include <cstddef>
#include <vector>

#include "engine/base/Log.h"
#include "engine/base/RegularFile.h"
#include "engine/render/PngCheck.h"

// The page's side, in canvas_2d.js beside this file.
extern "C" {
int hd_canvas_open(const char* selector);
int hd_canvas_width();
int hd_canvas_height();
int hd_canvas_on_gpu();
int hd_canvas_desynchronized();
void hd_canvas_report_painting(int inParts);
void hd_canvas_close();
void hd_canvas_upload(int handle, const unsigned char* pixels, int w, int h, int opaque);
void hd_canvas_free(int handle);
void hd_canvas_begin(int w, int h);
void hd_canvas_clip(int x, int y, int w, int h, int covered);
void hd_canvas_unclip();
void hd_canvas_mark_kept();
int hd_canvas_still_kept();
void hd_canvas_install_drawing();
void hd_canvas_draw(int handle, int linear, const void* quads, int count, int blend);
void hd_canvas_read(unsigned char* out, int w, int h);
}

namespace hd {

// The page reads quads straight from the module's memory: corners, texture rectangle, colour.
static_assert(sizeof(Quad) == 52 && offsetof(Quad, u0) == 32 && offsetof(Quad, r) == 48,
              "canvas_2d.js reads Quad at these offsets");

std::unique_ptr<CanvasBackend> CanvasBackend::create(const std::string& canvasSelector) {
    if (!hd_canvas_open(canvasSelector.c_str())) {
        logLine("CanvasBackend: no 2D context on " + canvasSelector);
        return nullptr;
    }
    hd_canvas_install_drawing();
    // The constructor is private, out of make_unique's reach. The object is built only after the
    // canvas has opened, so its destructor closes only an opened one.
    auto backend = std::unique_ptr<CanvasBackend>(new CanvasBackend(canvasSelector));
    // On a GPU canvas (SwiftShader's, here) a frame clipped to the changed parts cost 40 % more
    // than a whole one: every frame is painted whole there.
    if (hd_canvas_on_gpu()) {
        backend->onGpu_ = true;
        logLine("CanvasBackend: the browser draws the canvas on the GPU; every frame is painted whole");
    }
    hd_canvas_report_painting(backend->onGpu_ ? 0 : 1);
    backend->showsItself_ = !backend->onGpu_ && hd_canvas_desynchronized();
    return backend;
}

void CanvasBackend::setWholeFrames(bool whole) {
    wholeFrames_ = whole;
    // A GPU canvas stays at whole frames even when `whole` is false, so the page is told of
    // painting in parts only when neither reason holds.
    hd_canvas_report_painting(!wholeFrames_ && !onGpu_ ? 1 : 0);
}

CanvasBackend::CanvasBackend(std::string canvasSelector) : canvas_(std::move(canvasSelector)) {}

CanvasBackend::~CanvasBackend() { hd_canvas_close(); }

// `opaque` and `size` are written only once decoding has succeeded, so a failed reload leaves the
// caller's old values standing.
bool CanvasBackend::upload(TextureHandle h, const std::string& path, ImageSize& size, bool& opaque) {
    // The texture cache names the file when this fails; the checks are the desktop's.
    FileBytes file = readRegularFile(path, kMostImageFileBytes);
    if (!file.bytes) return false;
    std::string problem;
    ImageSize checked;
    if (!checkPng(*file.bytes, checked, problem)) return false;
    int w = 0, hgt = 0, channels = 0;
    // The last argument asks for four channels whatever the file holds, so alpha is every fourth
    // byte below.
    unsigned char* pixels = stbi_load_from_memory(reinterpret_cast<const unsigned char*>(file.bytes->data()),
                                                  static_cast<int>(file.bytes->size()), &w, &hgt, &channels, 4);
    if (!pixels) return false;
    opaque = true;
    // Stops at the first alpha below 255. A 2 x 1 picture has n = 8 and is tested at bytes 3 and
    // 7.
    for (std::size_t i = 3, n = static_cast<std::size_t>(w) * static_cast<std::size_t>(hgt) * 4; i < n && opaque; i += 4)
        opaque = pixels[i] == 255;
    // The pixels are freed on the next line, so the page must have finished with this memory when
    // the call returns.
    hd_canvas_upload(static_cast<int>(h), pixels, w, hgt, opaque ? 1 : 0);
    stbi_image_free(pixels);
    size = {w, hgt};
    return true;
}

TextureHandle CanvasBackend::loadTexture(const std::string& path, ImageSize& size) {
    TextureHandle h = nextHandle_;
    bool opaque = false;
    // A failed load returns 0, the handle drawQuads takes for untextured quads, and leaves the
    // number to the next load.
    if (!upload(h, path, size, opaque)) return 0;
    ++nextHandle_;
    images_[h] = {true, opaque};
    return h;
}

bool CanvasBackend::reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) {
    auto it = images_.find(h);
    if (it == images_.end()) return false;
    // The entry is updated in place: the handle and its filter setting survive the reload.
    return upload(h, path, size, it->second.opaque);
}

void CanvasBackend::freeTexture(TextureHandle h) {
    // erase returns 0 for an unknown or already freed handle, so the page is asked to free each
    // one once.
    if (images_.erase(h)) hd_canvas_free(static_cast<int>(h));
}

void CanvasBackend::setLinearFilter(TextureHandle h, bool linear) {
    auto it = images_.find(h);
    if (it != images_.end()) it->second.linear = linear;
}

bool CanvasBackend::textureIsOpaque(TextureHandle h) const {
    auto it = images_.find(h);
    return it != images_.end() && it->second.opaque;
}

void CanvasBackend::beginFrame() {
    ImageSize s = surfaceSize();
    // A canvas with no area opens no frame: clips and quads are then ignored, and drawnSize_ keeps
    // the last real frame's size.
    inFrame_ = s.width > 0 && s.height > 0;
    frameSize_ = s;
    if (inFrame_) hd_canvas_begin(s.width, s.height);
}

bool CanvasBackend::keepsPicture() const {
    // An empty drawnSize_ must be ruled out here, before it is dereferenced below.
    if (wholeFrames_ || onGpu_ || !drawnSize_) return false;
    ImageSize s = surfaceSize();
    return s.width == drawnSize_->width && s.height == drawnSize_->height && hd_canvas_still_kept();
}

// Call only after keepsPicture has returned true: drawnSize_ is dereferenced unchecked. The page's
// begin call is left out, as the earlier picture is to be painted over.
void CanvasBackend::beginPartialFrame() {
    inFrame_ = true;
    frameSize_ = *drawnSize_;
}

void CanvasBackend::clip(const PixelRect& r, bool covered) {
    if (inFrame_) hd_canvas_clip(r.x, r.y, r.width, r.height, covered ? 1 : 0);
}

void CanvasBackend::unclip() {
    if (inFrame_) hd_canvas_unclip();
}

void CanvasBackend::drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) {
    if (!inFrame_ || count == 0) return;
    bool linear = true;
    if (texture) {
        auto it = images_.find(texture);
        // Quads with a handle that was freed or never loaded are dropped; handle 0 skips this
        // lookup and draws with linear set.
        if (it == images_.end()) return;
        linear = it->second.linear;
    }
    hd_canvas_draw(static_cast<int>(texture), linear ? 1 : 0, quads, static_cast<int>(count), static_cast<int>(blend));
}

void CanvasBackend::endFrame() {
    if (inFrame_) {
        hd_canvas_mark_kept();
        drawnSize_ = frameSize_;
    }
    // Must come before inFrame_ is cleared, since saveFramePng refuses outside a frame. A request
    // made when no frame opened waits for the next one; a failed write is not tried again.
    if (inFrame_ && !pendingShot_.empty()) {
        saveFramePng(pendingShot_);
        pendingShot_.clear();
    }
    inFrame_ = false;  // the browser shows the canvas when the animation-frame callback returns
}

ImageSize CanvasBackend::surfaceSize() const {
    // Read from the canvas the page side holds: looking it up by its selector each time cost
    // more than the frame's state checks it serves.
    ImageSize s{hd_canvas_width(), hd_canvas_height()};
    return s;
}

bool CanvasBackend::saveFramePng(const std::string& path) {
    if (!inFrame_) {
        logLine("CanvasBackend: saveFramePng outside a frame; use saveNextFrame(\"" + path + "\")");
        return false;
    }
    ImageSize s = surfaceSize();
    if (s.width <= 0 || s.height <= 0) return false;
    const std::size_t row = static_cast<std::size_t>(s.width) * 4;
    std::vector<unsigned char> pixels(row * static_cast<std::size_t>(s.height));
    hd_canvas_read(pixels.data(), s.width, s.height);
    // Forces every alpha byte to 255, so the PNG is opaque whatever the canvas held. At 3 x 2
    // pixels a row is 12 bytes and bytes 3, 7 and on to 23 are set.
    for (std::size_t i = 3; i < pixels.size(); i += 4) pixels[i] = 255;
    bool ok = stbi_write_png(path.c_str(), s.width, s.height, 4, pixels.data(), static_cast<int>(row)) != 0;
    if (!ok) logLine("CanvasBackend: cannot write " + path);
    return ok;
}

}  // namespace hd
