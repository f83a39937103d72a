/*
 * Keeps decoded images by handle and draws quads from them into a memory surface, from which
 * pixels or a PNG can be read back. Loading needs no renderer: beginFrame makes the target and
 * renderer when there are none, and textures follow when a quad first uses them. A whole frame
 * runs beginFrame, drawQuads, endFrame; a partial one starts with beginPartialFrame and repaints
 * inside clip and unclip on top of the kept picture. The drawing calls return without effect while
 * there is no renderer. A size change throws away target, renderer and textures but keeps the
 * decoded surfaces, so handles stay valid.
 */
#include "engine/backend/headless/HeadlessBackend.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

#include <SDL.h>
#include <SDL_image.h>

#include "engine/backend/sdl/ImageDecode.h"
#include "engine/backend/sdl/PngFile.h"
#include "engine/backend/sdl/SdlGeometry.h"
#include "engine/backend/sdl/TurnedQuads.h"

#include "engine/base/Log.h"

namespace hd {
namespace {

// The image for drawing; the texture cache names the file when this fails. Through the picture
// cache: a process makes headless games again and again (tests, the fuzzer, the solver).
SDL_Surface* decodeImage(const std::string& path, bool& opaque) {
    std::string problem;
    return decodePngFileForDrawingCached(path, problem, opaque);
}

}  // namespace

// Owns the decoded surfaces as well as everything tied to the renderer. The two have different
// lifetimes: dropFrame discards the renderer side alone, and the surfaces last until their handle
// is freed or reloaded, or the backend goes.
struct HeadlessBackend::Impl {
    struct Image {
        SDL_Surface* surface = nullptr;
        SDL_Texture* texture = nullptr;  // made in the frame renderer on first use
        // Remembered here as well as set on the texture, because the texture may not exist yet or
        // may be made anew after a size change; textureOf applies it then.
        bool linear = true;
        bool opaque = false;  // no transparent pixel
    };
    int width, height;
    SDL_Surface* target = nullptr;
    SDL_Renderer* renderer = nullptr;
    std::unordered_map<TextureHandle, Image> images;
    // Starts at 1 because loadTexture returns 0 for failure and drawQuads takes 0 as "no texture".
    // It only counts up, so a freed handle is not handed out again by the next load.
    TextureHandle nextHandle = 1;
    int frames = 0;
    std::string saveProblem;
    // Scratch space for drawQuads, kept between calls so that a draw reuses the memory of earlier
    // ones.
    std::vector<SDL_Vertex> corners;
    std::vector<SDL_Vertex> split;
    bool keepPicture = false;
    bool pictureKept = false;  // the target holds the last whole frame and the damage since
    std::unique_ptr<TurnedQuads> turned;  // smooth edges of turned pictures, made with the renderer

    Impl(int w, int h) : width(w), height(h) {}
    ~Impl() {
        dropFrame();
        for (auto& [h, img] : images) SDL_FreeSurface(img.surface);
    }

    // Textures belong to the renderer, so they go with it.
    void dropFrame() {
        // Goes first, while the renderer it was made with still exists.
        turned.reset();
        for (auto& [h, img] : images) {
            if (img.texture) SDL_DestroyTexture(img.texture);
            // Nulled so that textureOf makes a new texture in the next renderer instead of
            // returning a dangling pointer.
            img.texture = nullptr;
        }
        if (renderer) SDL_DestroyRenderer(renderer);
        // Freed after the renderer, which draws into this surface.
        if (target) SDL_FreeSurface(target);
        renderer = nullptr;
        target = nullptr;
        pictureKept = false;
    }

    bool ensureFrame() {
        if (renderer) return true;
        // The format images are decoded to, so an opaque image is copied, not converted.
        target = SDL_CreateRGBSurfaceWithFormat(0, width, height, 32, SDL_PIXELFORMAT_ARGB8888);
        if (target) renderer = SDL_CreateSoftwareRenderer(target);
        // Catches both failures, since the renderer also stays null when the target could not be
        // made. dropFrame then frees a target left without a renderer, so the next call starts
        // afresh.
        if (!renderer) {
            logLine(std::string("HeadlessBackend: cannot make a software renderer: ") + SDL_GetError());
            dropFrame();
            return false;
        }
        turned = std::make_unique<TurnedQuads>(renderer);
        return true;
    }

    // Destroys an image's texture and whatever was drawn from it.
    void forgetTexture(SDL_Texture* texture) {
        if (!texture) return;
        if (turned) turned->forget(texture);
        SDL_DestroyTexture(texture);
    }

    // Null for an unknown handle, without a renderer, or when SDL cannot make the texture; a
    // failed creation is tried again at the next draw.
    SDL_Texture* textureOf(TextureHandle h) {
        auto it = images.find(h);
        if (it == images.end() || !renderer) return nullptr;
        Image& img = it->second;
        if (!img.texture) {
            img.texture = SDL_CreateTextureFromSurface(renderer, img.surface);
            if (img.texture)
                SDL_SetTextureScaleMode(img.texture, img.linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
        }
        return img.texture;
    }
};

HeadlessBackend::HeadlessBackend(int width, int height) : impl_(std::make_unique<Impl>(width, height)) {}
HeadlessBackend::~HeadlessBackend() = default;

void HeadlessBackend::setSurfaceSize(int width, int height) {
    if (width == impl_->width && height == impl_->height) return;
    impl_->dropFrame();
    impl_->width = width;
    impl_->height = height;
}

TextureHandle HeadlessBackend::loadTexture(const std::string& path, ImageSize& size) {
    bool opaque = false;
    SDL_Surface* s = decodeImage(path, opaque);
    if (!s) return 0;
    size = {s->w, s->h};
    TextureHandle h = impl_->nextHandle++;
    impl_->images[h].surface = s;
    impl_->images[h].opaque = opaque;
    return h;
}

bool HeadlessBackend::reloadTexture(TextureHandle h, const std::string& path, ImageSize& size) {
    auto it = impl_->images.find(h);
    if (it == impl_->images.end()) return false;
    bool opaque = false;
    // Decoded before anything old is released, so a failed reload leaves the previous picture in
    // use under the same handle.
    SDL_Surface* s = decodeImage(path, opaque);
    if (!s) return false;
    impl_->forgetTexture(it->second.texture);
    it->second.texture = nullptr;
    SDL_FreeSurface(it->second.surface);
    it->second.surface = s;
    it->second.opaque = opaque;
    size = {s->w, s->h};
    return true;
}

void HeadlessBackend::freeTexture(TextureHandle h) {
    auto it = impl_->images.find(h);
    if (it == impl_->images.end()) return;
    impl_->forgetTexture(it->second.texture);
    SDL_FreeSurface(it->second.surface);
    impl_->images.erase(it);
}

void HeadlessBackend::setLinearFilter(TextureHandle h, bool linear) {
    auto it = impl_->images.find(h);
    if (it == impl_->images.end()) return;
    it->second.linear = linear;
    if (it->second.texture)
        SDL_SetTextureScaleMode(it->second.texture, linear ? SDL_ScaleModeLinear : SDL_ScaleModeNearest);
}

bool HeadlessBackend::textureIsOpaque(TextureHandle h) const {
    auto it = impl_->images.find(h);
    return it != impl_->images.end() && it->second.opaque;
}

void HeadlessBackend::setKeepsPicture(bool keep) {
    impl_->keepPicture = keep;
    // Even when turned on, one whole frame has to reach endFrame before keepsPicture answers true.
    impl_->pictureKept = false;
}

bool HeadlessBackend::keepsPicture() const { return impl_->keepPicture && impl_->pictureKept && impl_->renderer; }

void HeadlessBackend::beginPartialFrame() {
    if (impl_->renderer) impl_->turned->newFrame();
}

void HeadlessBackend::clip(const PixelRect& r, bool covered) {
    if (!impl_->renderer) return;
    const SDL_Rect clip{r.x, r.y, r.width, r.height};
    SDL_RenderSetClipRect(impl_->renderer, &clip);
    if (covered) return;  // the first draw paints every pixel of it
    // SDL_RenderClear would ignore the clip and wipe the whole picture.
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderFillRect(impl_->renderer, &clip);
}

void HeadlessBackend::unclip() {
    if (impl_->renderer) SDL_RenderSetClipRect(impl_->renderer, nullptr);
}

void HeadlessBackend::beginFrame() {
    if (!impl_->ensureFrame()) return;
    SDL_SetRenderDrawBlendMode(impl_->renderer, SDL_BLENDMODE_NONE);
    SDL_SetRenderDrawColor(impl_->renderer, 0, 0, 0, 255);
    SDL_RenderClear(impl_->renderer);
    impl_->turned->newFrame();
}

void HeadlessBackend::drawQuads(TextureHandle texture, const Quad* quads, std::size_t count, BlendMode blend) {
    if (!impl_->renderer || count == 0 || drawsNothing(blend, quads, count)) return;
    SDL_Texture* tex = nullptr;
    if (texture) {
        tex = impl_->textureOf(texture);
        if (!tex) return;
        // Set on every draw, since one texture can be drawn with different blends and the choice
        // also depends on the quads.
        SDL_SetTextureBlendMode(tex, blendFor(blend, textureIsOpaque(texture), quads, count));
    } else {
        SDL_SetRenderDrawBlendMode(impl_->renderer, toSdl(blend));
    }
    auto& out = impl_->corners;
    out.resize(count * 4);
    // Four corners a quad: quad 2 of a batch fills entries 8 to 11.
    for (std::size_t i = 0; i < count; ++i) toSdlCorners(quads[i], &out[4 * i]);
    renderQuadsOrGeometry(impl_->renderer, tex, out.data(), static_cast<int>(count), impl_->split, nullptr, nullptr,
                          false, impl_->turned.get());
}

void HeadlessBackend::endFrame() {
    if (!impl_->renderer) return;
    // SDL may still hold queued draw commands; the flush carries them out so that the target's
    // pixels are complete. The functions that read the target flush for the same reason.
    SDL_RenderFlush(impl_->renderer);
    impl_->pictureKept = impl_->keepPicture;
    ++impl_->frames;
}

ImageSize HeadlessBackend::surfaceSize() const { return {impl_->width, impl_->height}; }

bool HeadlessBackend::saveFramePng(const std::string& path) {
    if (!impl_->renderer) {
        // Makes the black picture. As endFrame is not called, it neither counts in framesDrawn nor
        // becomes a kept picture.
        beginFrame();
        if (!impl_->renderer) return false;
    }
    SDL_RenderFlush(impl_->renderer);
    if (savePngFile(impl_->target, path, impl_->saveProblem)) return true;
    logLine("HeadlessBackend: " + impl_->saveProblem);
    return false;
}

const std::string& HeadlessBackend::lastSaveProblem() const { return impl_->saveProblem; }

bool HeadlessBackend::readPixel(int x, int y, uint8_t rgba[4]) {
    if (!impl_->renderer || x < 0 || y < 0 || x >= impl_->width || y >= impl_->height) return false;
    SDL_RenderFlush(impl_->renderer);
    SDL_Surface* t = impl_->target;
    if (SDL_MUSTLOCK(t)) SDL_LockSurface(t);
    // The pitch is in bytes, so the row is found on a byte pointer and only x counts in 4-byte
    // pixels. With a pitch of 3840, pixel (5, 2) lies at byte 2 * 3840 + 5 * 4 = 7700.
    const auto* row = static_cast<const uint8_t*>(t->pixels) + static_cast<std::size_t>(y) * t->pitch;
    Uint32 pixel = reinterpret_cast<const Uint32*>(row)[x];
    SDL_GetRGBA(pixel, t->format, &rgba[0], &rgba[1], &rgba[2], &rgba[3]);
    if (SDL_MUSTLOCK(t)) SDL_UnlockSurface(t);
    return true;
}

bool HeadlessBackend::copyFrame(std::vector<uint32_t>& argb) {
    if (!impl_->renderer) return false;
    SDL_RenderFlush(impl_->renderer);
    SDL_Surface* t = impl_->target;  // ARGB8888
    if (SDL_MUSTLOCK(t)) SDL_LockSurface(t);
    argb.resize(static_cast<std::size_t>(t->w) * t->h);
    // Copied row by row because the surface's pitch may be longer than w * 4 bytes, while the
    // output is packed without gaps.
    for (int y = 0; y < t->h; ++y)
        std::memcpy(&argb[static_cast<std::size_t>(y) * t->w], static_cast<const uint8_t*>(t->pixels) + y * t->pitch,
                    static_cast<std::size_t>(t->w) * 4);
    if (SDL_MUSTLOCK(t)) SDL_UnlockSurface(t);
    return true;
}

int HeadlessBackend::framesDrawn() const { return impl_->frames; }
std::size_t HeadlessBackend::textureCount() const { return impl_->images.size(); }

bool HeadlessBackend::writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgba) {
    // The buffer must match the size exactly: 2 x 3 pixels need 24 bytes. Anything else is refused
    // without a log line.
    if (width <= 0 || height <= 0 || rgba.size() != static_cast<std::size_t>(width) * height * 4) return false;
    // The surface borrows the vector's memory instead of copying it. Saving only reads the pixels,
    // which is why the const_cast does no harm, and SDL_FreeSurface leaves borrowed pixels alone.
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<uint8_t*>(rgba.data()), width, height, 32,
                                                        width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!s) return false;
    std::string problem;
    bool ok = savePngFile(s, path, problem);
    SDL_FreeSurface(s);
    if (!ok && !problem.empty()) logLine("HeadlessBackend: " + problem);
    return ok;
}

}  // namespace hd
